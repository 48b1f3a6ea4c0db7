// The removal of a tree on several threads: every call failed and cut off in turn, an
// entry that will not go, and a stop in the middle.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <set>
#include <stop_token>
#include <string>

#include "store/fs/native_file_system.h"
#include "store/tree/remove_tree.h"
#include "support/fault_sweep.h"
#include "support/sweep_trees.h"
#include "support/temp_dir.h"
#include "support/tree_contents.h"

namespace larkspan::store {
namespace {

namespace fs = std::filesystem;
using test::Call;
using test::FaultFileSystem;
using test::TempDir;

// Everything below `root` (files and folders), by its path from there.
std::set<std::string> entries_below(const fs::path& root) {
    std::set<std::string> found;
    if (!fs::is_directory(fs::symlink_status(root))) {
        return found;
    }
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        found.insert(entry.path().lexically_relative(root).generic_string());
    }
    return found;
}

// Wide folders whose entries are shared out among the threads in slices, inside a few
// levels of folders.
void make_wide_tree(const fs::path& top) {
    for (int folder = 0; folder < 6; ++folder) {
        const fs::path at = top / ("d" + std::to_string(folder)) / "inner";
        for (int file = 0; file < 600; ++file) {
            test::write_file(at / ("f" + std::to_string(file)), "x");
        }
    }
}

// Every call of a removal failed in turn and cut off in turn: whatever stays is said, never
// anything outside the tree goes, and the next removal takes the rest.
TEST(RemoveTreeSweep, WhatStaysIsSaidAndTheNextRemovalTakesIt) {
    const TempDir temp;
    const fs::path tree = temp / "tree";
    const fs::path kept = temp / "kept";
    std::optional<Remains> remains;
    bool linked = false;
    test::SweepPlan plan;
    plan.prepare = [&] {
        test::clear(tree);
        test::clear(kept);
        test::make_sweep_profile(tree / "User Data", "old");
        test::write_file(tree / "second" / "third" / "file", "deep");
        test::write_file(kept / "file", "must survive");
        linked = test::try_create_directory_link(kept, tree / "link");
        remains.reset();
    };
    plan.operation = [&](FileSystem& fs) { remains = remove_tree(fs, tree); };
    plan.recover = [&](FileSystem& fs) { remove_tree(fs, tree); };
    plan.check = [&](const test::SweepRun& run) {
        EXPECT_EQ(test::read_file(kept / "file"), "must survive") << "a link goes as a link";
        EXPECT_FALSE(run.failed()) << "a removal never throws";
        if (!run.crash) {
            if (fs::exists(fs::symlink_status(tree))) {
                ASSERT_TRUE(remains.has_value()) << "what stays is said";
                EXPECT_TRUE(fs::exists(fs::symlink_status(remains->path)))
                    << remains->path << " is said to stay";
                EXPECT_TRUE(remains->error);
            }
            remove_tree(native_file_system(), tree);  // the next start
        }
        EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    };
    const auto summary = test::sweep(native_file_system(), plan);
    std::printf("[  sweep   ] remove tree%s: %zu calls, %zu runs, %.2f s\n",
                linked ? ", a link inside" : "", summary.calls, summary.runs, summary.took.count());
}

// On the threads of a real removal: one entry that will not go stays, with the folders
// above it, and is said; everything else goes.
TEST(RemoveTree, AnEntryThatWillNotGoStaysAloneAndIsSaid) {
    struct Case {
        const char* what;
        Call kind;
        const char* failed;  // the path of the call failed, below the top
        const char* stays;   // what stays, below the top: this and the folders above it
        bool below_stays;    // and what is inside it
    };
    const Case cases[] = {
        {"a file that cannot be removed", Call::remove, "d3/inner/f417", "d3/inner/f417", false},
        {"a folder that cannot be removed", Call::remove, "d1/inner", "d1/inner", false},
        {"a folder that cannot be listed", Call::list, "d4/inner", "d4/inner", true},
        {"a folder whose parent cannot be opened from it", Call::open_parent, "d2", "d2/inner",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir temp;
        const fs::path top = temp / "tree";
        make_wide_tree(top);
        const fs::path target = top / c.stays;
        std::set<std::string> expected;
        for (fs::path part = fs::path(c.stays); !part.empty(); part = part.parent_path()) {
            expected.insert(part.generic_string());
        }
        if (c.below_stays) {
            for (const auto& below : entries_below(target)) {
                expected.insert((fs::path(c.stays) / below).generic_string());
            }
        }
        FaultFileSystem faulty(native_file_system(),
                               {.nth = 1, .kind = c.kind, .path = top / c.failed, .onwards = true});
        ASSERT_GT(faulty.concurrency(), 1u) << "the removal runs on several threads";

        const auto remains = remove_tree(faulty, top);

        ASSERT_TRUE(remains.has_value());
        EXPECT_EQ(remains->path, target);
        EXPECT_EQ(remains->error, std::make_error_code(std::errc::io_error));
        EXPECT_EQ(entries_below(top), expected);
    }
}

// A stop in the middle ends the removal within moments, unreported; the next one takes the
// rest.
TEST(RemoveTree, AStopLeavesTheRestForTheNextRemoval) {
    const TempDir temp;
    const fs::path top = temp / "tree";
    make_wide_tree(top);
    FaultFileSystem faulty(native_file_system());
    std::stop_source stop;
    std::atomic<int> removed = 0;
    std::atomic<int> after_stop = 0;
    faulty.set_before_call([&](const test::CallRecord& call) {
        if (call.kind != Call::remove) {
            return;
        }
        if (stop.stop_requested()) {
            ++after_stop;
        } else if (++removed == 500) {
            stop.request_stop();
        }
    });

    EXPECT_FALSE(remove_tree(faulty, top, stop.get_token()).has_value()) << "a stop is no fault";

    EXPECT_LE(after_stop, 32) << "each thread ends at its next entry";
    EXPECT_GT(test::files_in(top), 3'000u);
    EXPECT_FALSE(remove_tree(native_file_system(), top).has_value());
    EXPECT_FALSE(fs::exists(top));
}

}  // namespace
}  // namespace larkspan::store
