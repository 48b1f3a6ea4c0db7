// A copy that links each file unchanged since an earlier copy instead of copying it.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "store/backup/backup_copy.h"
#include "store/backup/manifest_file.h"
#include "store/fs/native_file_system.h"
#include "store/tree/remove_tree.h"
#include "store/tree/tree_copy.h"
#include "support/fault_file_system.h"
#include "support/file_times.h"
#include "support/temp_dir.h"
#include "support/tree_contents.h"

namespace larkspan::store {
namespace {

namespace fs = std::filesystem;
using test::same_file;
using test::TempDir;

// A source of four files and a backup of it, made in the constructor, before a test's body runs.
// Whatever a test then changes in src is therefore a change since the earlier copy, and copy_again
// has to tell it from the records alone.
class IncrementalCopy : public ::testing::Test {
  protected:
    IncrementalCopy() {
        for (const char* name : {"unchanged", "resized", "touched", "re-permitted"}) {
            test::write_file(src / "Default" / name, std::string("content of ") + name);
            // The seed is the first letter: 'u' is 117, 't' 116 and 'r' 114, so "resized" and
            // "re-permitted" share their times. They are set before the backup, so that the backup
            // is made from files that already have them.
            test::set_file_times(src / "Default" / name,
                                 test::odd_times(static_cast<int>(name[0])));
        }
        // Made as a backup is: read-only, with a manifest of what it holds.
        copy_as_backup(native_file_system(), src, earlier, {}, [](const CopyProgress&) {}, {});
        // Kept as a member because the tests hand its address to the copy in link_records, and it
        // has to live as long as that copy runs.
        earlier_manifest = *read_manifest(native_file_system(), earlier).manifest;
    }

    std::vector<SkippedFile> copy_again(const CopyOptions& options,
                                        FileSystem& fs = native_file_system()) {
        return copy_with_progress(
            fs, src, dst, [](const CopyProgress&) {}, options);
    }

    // Declared first: members are initialised in order, and the three paths below are built from
    // it.
    TempDir temp;
    const fs::path src = temp / "src";
    const fs::path earlier = temp / "earlier";
    const fs::path dst = temp / "dst";
    Manifest earlier_manifest;
};

TEST_F(IncrementalCopy, LinksWhatIsUnchangedAndCopiesTheRest) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& file)> change;  // none: left as it was
        bool linked;
    };
    const Case cases[] = {
        {"unchanged", {}, true},
        {"resized",
         [](const fs::path& file) {
             // The times are put back after the write, so the size alone gives the change away: 18
             // bytes before, 30 now.
             const auto times = test::file_times(file);
             test::write_file(file, "content of resized, now longer");
             test::set_file_times(file, times);
         },
         false},
        {"touched",
         [](const fs::path& file) {
             // Size and content stay as they were; one step of the modify time has to be enough to
             // refuse the link.
             auto times = test::file_times(file);
             times.modify += 1;  // the finest step the system keeps
             test::set_file_times(file, times);
         },
         false},
        {"re-permitted",
         [](const fs::path& file) {
             // The earlier copy is read-only itself, so its mode may equal that of the changed
             // source. The difference lies in the bits the manifest recorded.
             const auto times = test::file_times(file);
             // On Windows the read-only attribute is the permission bit.
             fs::permissions(file, fs::perms::owner_write, fs::perm_options::remove);
             test::set_file_times(file, times);
         },
         false},
        {"new since", [](const fs::path& file) { test::write_file(file, "new"); }, false},
    };
    for (const auto& c : cases) {
        if (c.change) {
            c.change(src / "Default" / c.name);
        }
    }
    const auto skipped = copy_again({.link_from = earlier, .link_records = &earlier_manifest});
    EXPECT_TRUE(skipped.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path made = dst / "Default" / c.name;
        // Content and times agree for a link and for a copy alike; only the identity of the file
        // tells which of the two was made.
        EXPECT_EQ(same_file(made, earlier / "Default" / c.name), c.linked);
        EXPECT_EQ(test::read_file(made), test::read_file(src / "Default" / c.name));
        EXPECT_EQ(test::file_times(made).modify, test::file_times(src / "Default" / c.name).modify);
        if (!c.linked) {  // a link carries the earlier copy's read-only bits
            EXPECT_EQ(fs::status(made).permissions(),
                      fs::status(src / "Default" / c.name).permissions());
        }
    }
    // Only what was copied needs room.
    remove_tree(native_file_system(), dst);  // read-only files included
    // The four files not linked come to 74 bytes: 30 for "resized", 18 for "touched", 23 for
    // "re-permitted" and 3 for "new since". The 20 bytes of "unchanged" must not be in the
    // estimate.
    std::uintmax_t changed = 0;
    for (const auto& c : cases) {
        changed += c.linked ? 0 : fs::file_size(src / "Default" / c.name);
    }
    EXPECT_EQ(size_to_copy(native_file_system(), src, earlier, &earlier_manifest), changed);
}

TEST_F(IncrementalCopy, ALinkThatCannotBeMadeBecomesACopy) {
    struct Case {
        const char* what;
        fs::path earlier;    // empty: not possible here
        bool links_refused;  // by the system, for every file
    };
    const fs::path elsewhere = test::folder_on_another_file_system(temp.path());
    if (!elsewhere.empty()) {
        // The same files have to exist there, so that a link fails because it would cross file
        // systems and not for want of a file to link to.
        copy_with_progress(native_file_system(), earlier, elsewhere, [](const CopyProgress&) {},
                           {});
    }
    const Case cases[] = {
        {"the system refuses the link", earlier, true},
        {"the earlier copy is on another file system", elsewhere, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.earlier.empty()) {
            continue;
        }
        remove_tree(native_file_system(), dst);
        // With nth 0 no call is failed, and the second case meets the system's own refusal. With
        // nth 1 and onwards, every link is refused, so each of the four files has to fall back to
        // a copy.
        test::FaultFileSystem refusing(native_file_system(),
                                       {.nth = c.links_refused ? 1u : 0u,
                                        .kind = test::Call::link,
                                        .error = std::make_error_code(std::errc::too_many_links),
                                        .onwards = true});
        const auto skipped =
            copy_again({.link_from = c.earlier, .link_records = &earlier_manifest}, refusing);
        EXPECT_TRUE(skipped.empty());
        for (const char* name : {"unchanged", "resized", "touched", "re-permitted"}) {
            SCOPED_TRACE(name);
            const fs::path made = dst / "Default" / name;
            EXPECT_FALSE(same_file(made, c.earlier / "Default" / name));
            EXPECT_EQ(test::read_file(made), test::read_file(src / "Default" / name));
            EXPECT_EQ(test::file_times(made).modify,
                      test::file_times(src / "Default" / name).modify);
        }
    }
    if (!elsewhere.empty()) {
        remove_tree(native_file_system(), elsewhere);
    }
}

// With a folder that does not exist to link from, everything is copied. With the real earlier
// copy, "Extensions" is missing there and is copied, while "unchanged" is still linked: one
// missing folder does not turn linking off for the rest.
TEST_F(IncrementalCopy, NoEarlierCopyOrAMissingFolderInItMeansCopies) {
    test::write_file(src / "Extensions" / "abc" / "manifest.json", "{}");
    for (const fs::path& from : {temp / "no such copy", earlier}) {
        SCOPED_TRACE(from.string());
        remove_tree(native_file_system(), dst);
        copy_again({.link_from = from, .link_records = &earlier_manifest});
        EXPECT_EQ(test::read_file(dst / "Extensions" / "abc" / "manifest.json"), "{}");
        EXPECT_EQ(same_file(dst / "Default" / "unchanged", earlier / "Default" / "unchanged"),
                  from == earlier);
    }
}

}  // namespace
}  // namespace larkspan::store
