#include "store/settings/run_log.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "store/fault/error.h"
#include "store/fs/native_file_system.h"
#include "support/fault_sweep.h"
#include "support/temp_dir.h"

namespace larkspan::store {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using namespace std::chrono_literals;

const system_clock::time_point start = sys_days{2025y / 3 / 1} + 9h;

RunRecord run(int hour, RunOutcome outcome, std::string backup = {},
              std::vector<std::string> pruned = {}, std::string message = {},
              std::size_t skipped = 0) {
    return {start + hours{hour}, outcome,           std::move(backup), skipped,
            std::move(pruned),   std::move(message)};
}

std::vector<std::string> lines_of(const fs::path& file) {
    std::istringstream content(test::read_file(file));
    std::vector<std::string> lines;
    for (std::string line; std::getline(content, line);) {
        lines.push_back(line);
    }
    return lines;
}

class RunLog : public ::testing::Test {
  protected:
    test::TempDir temp;
    const fs::path log = temp / "state" / "larkspan" / "larkspan.log";
};

TEST_F(RunLog, WritesOneReadableLinePerRunAndReadsThemBack) {
    const std::vector<RunRecord> runs = {
        run(0, RunOutcome::backed_up, "Chrome_2025-03-01_10-00-00",
            {"Chrome_2025-01-01_10-00-00", "Chrome_2025-01-02_10-00-00"}),
        run(1, RunOutcome::browser_open),
        run(2, RunOutcome::backed_up_skips, "Chrome_2025-03-01_12-00-00", {}, {}, 1234),
        run(3, RunOutcome::not_due, "Chrome_2025-03-01_12-00-00", {}, "newer than 1d"),
        run(4, RunOutcome::failed, {}, {}, "cannot write: disk full"),
        run(5, RunOutcome::stopped),
    };
    for (const auto& r : runs) {
        append_run(native_file_system(), log, r);
    }
    EXPECT_EQ(read_runs(native_file_system(), log, 100), runs);
    EXPECT_EQ(read_runs(native_file_system(), log, 2), (std::vector<RunRecord>{runs[4], runs[5]}))
        << "the newest";
    const auto lines = lines_of(log);
    ASSERT_EQ(lines.size(), runs.size());
    EXPECT_EQ(lines[0],
              "2025-03-01T09:00:00Z\tbacked-up\tChrome_2025-03-01_10-00-00\t0\t"
              "Chrome_2025-01-01_10-00-00, Chrome_2025-01-02_10-00-00\t-");
    EXPECT_EQ(lines[4], "2025-03-01T13:00:00Z\tfailed\t-\t0\t-\tcannot write: disk full");
}

TEST_F(RunLog, ATabOrLineBreakInAMessageCannotSplitTheLine) {
    append_run(native_file_system(), log,
               run(0, RunOutcome::failed, {}, {}, "first\nsecond\tthird\r\n"));
    append_run(native_file_system(), log,
               run(1, RunOutcome::backed_up, "Chrome_2025-03-01_10-00-00"));
    const auto runs = read_runs(native_file_system(), log, 10);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].message, "first second third  ");
    EXPECT_EQ(runs[1].backup, "Chrome_2025-03-01_10-00-00");
}

TEST_F(RunLog, DropsTheOldestLinesPastItsLimit) {
    constexpr std::size_t limit = 1000;
    for (int i = 0; i < 100; ++i) {
        append_run(native_file_system(), log,
                   run(i, RunOutcome::failed, {}, {}, "run " + std::to_string(i)), limit);
        ASSERT_LE(fs::file_size(log), limit) << i;
    }
    const auto runs = read_runs(native_file_system(), log, 1000);
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.back().message, "run 99");
    EXPECT_LT(runs.size(), 100u);
    EXPECT_EQ(lines_of(log).size(), runs.size()) << "every line kept is whole";
    for (std::size_t i = 1; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].time - runs[i - 1].time, 1h) << "the newest, in order, none lost";
    }
}

TEST_F(RunLog, RunsAppendedAtOnceAreAllWholeLines) {
    constexpr int writers = 4;
    constexpr int each = 40;
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        threads.emplace_back([&, w] {
            for (int i = 0; i < each; ++i) {
                append_run(native_file_system(), log,
                           run(w * each + i, RunOutcome::failed, {}, {}, "message"), 3000);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    const auto lines = lines_of(log);
    EXPECT_EQ(read_runs(native_file_system(), log, 1000).size(), lines.size())
        << "no line broken or mixed";
    EXPECT_LE(fs::file_size(log), 3000u);
}

TEST_F(RunLog, ABrokenLogNeverStopsTheReaderNorTheNextRun) {
    const std::string good = "2025-03-01T09:00:00Z\tbacked-up\tChrome_2025-03-01_10-00-00\t0\t-\t-";
    test::write_file(log,
                     "garbage\n"
                     "\n" +
                         good +
                         "\n"
                         "2025-13-01T09:00:00Z\tfailed\t-\t0\t-\t-\n"  // no such month
                         "0000-01-01T00:00:00Z\tfailed\t-\t0\t-\t-\n"  // beyond the clock
                         "9999-12-31T23:59:59Z\tfailed\t-\t0\t-\t-\n"
                         "2025-03-01T09:00:00Z\tsmiled\t-\t0\t-\t-\n"     // no such outcome
                         "2025-03-01T09:00:00Z\tfailed\t-\tmany\t-\t-\n"  // no count
                         "2025-03-01T09:00:00Z\tfailed\t-\t99999999999999999999999\t-\t-\n"
                         "2025-03-01T09:00:00Z\tfailed\t-\t0\t-\n"  // a field short
                         "2025-03-01T09:00:00Z\tfailed\t-\t0\t-\t-\textra\n" +
                         std::string("\0\xff\xfe binary\n", 12) +
                         "2025-03-01T10:00:00Z\tfail");  // cut off by a crash
    const auto runs = read_runs(native_file_system(), log, 10);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].backup, "Chrome_2025-03-01_10-00-00");

    append_run(native_file_system(), log, run(5, RunOutcome::not_due));
    const auto after = read_runs(native_file_system(), log, 10);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[1], run(5, RunOutcome::not_due)) << "the cut-off line does not spoil it";

    EXPECT_TRUE(read_runs(native_file_system(), temp / "missing.log", 10).empty());
}

// What stands at the log that is no file is named and left as it is; a line that cannot be
// written names the log and the system's reason. (A named pipe, which would hold up the
// run, is tried with the real program, tests/cli/program_test.cpp.)
TEST_F(RunLog, WhatIsNoFileIsNamedAndLeftAsItIs) {
    fs::create_directories(temp / "folder.log");
    try {
        append_run(native_file_system(), temp / "folder.log", run(0, RunOutcome::failed));
        ADD_FAILURE() << "written into a folder";
    } catch (const Error& error) {
        EXPECT_TRUE(error.fault() ==
                    Fault(fault::NotAFile{temp / "folder.log", StandsInstead::folder}))
            << error.what();
    }
    EXPECT_TRUE(read_runs(native_file_system(), temp / "folder.log", 10).empty());
    EXPECT_TRUE(fs::is_empty(temp / "folder.log"));
#ifndef _WIN32
    // A device that takes nothing, through a link.
    fs::create_symlink("/dev/full", temp / "full.log");
    try {
        append_run(native_file_system(), temp / "full.log", run(0, RunOutcome::failed));
        ADD_FAILURE() << "written into a device";
    } catch (const Error& error) {
        EXPECT_TRUE(error.fault() ==
                    Fault(fault::NotAFile{temp / "full.log", StandsInstead::other}))
            << error.what();
    }
    EXPECT_TRUE(read_runs(native_file_system(), temp / "full.log", 10).empty());
    EXPECT_EQ(fs::read_symlink(temp / "full.log"), "/dev/full");
#endif
}

// Every call of an append failed in turn, and cut off in turn as by a crash: a failure is
// said (thrown, with the system's error), never half a line, and what the log held stays
// but for the oldest lines the trimming drops.
TEST_F(RunLog, AnAppendTheDiskRefusesIsSaidAndLosesNothing) {
    constexpr std::size_t limit = 180;  // four lines of 40 bytes fit, the fifth trims the log
    std::vector<RunRecord> all;
    for (int i = 0; i < 5; ++i) {
        all.push_back(run(i, RunOutcome::failed, {}, {}, "run " + std::to_string(i)));
    }
    const std::vector<RunRecord> earlier(all.begin(), all.end() - 1);
    std::size_t said = 0;
    test::SweepPlan plan;
    plan.prepare = [&] {
        fs::remove_all(log.parent_path());
        for (const auto& r : earlier) {
            append_run(native_file_system(), log, r, limit);
        }
    };
    plan.operation = [&](FileSystem& fs) { append_run(fs, log, all.back(), limit); };
    plan.check = [&](const test::SweepRun& sweep_run) {
        if (sweep_run.failed()) {
            try {
                std::rethrow_exception(sweep_run.thrown);
            } catch (const fs::filesystem_error& error) {
                said += error.code() == sweep_run.error ? 1 : 0;
            } catch (...) {
                ADD_FAILURE() << "not said as the disk's refusal";
            }
        }
        const auto runs = read_runs(native_file_system(), log, 100);
        EXPECT_EQ(lines_of(log).size(), runs.size()) << "every line whole";
        ASSERT_FALSE(runs.empty());
        const auto& kept = runs.back() == all.back() ? all : earlier;
        EXPECT_TRUE(sweep_run.failed() || &kept == &all) << "the run is in the log";
        EXPECT_TRUE(std::equal(runs.rbegin(), runs.rend(), kept.rbegin()))
            << "the newest lines of what it held, in order";
    };
    const auto summary = test::sweep(native_file_system(), plan);
    EXPECT_GT(said, 0u) << summary.calls << " calls";
}

TEST_F(RunLog, ALogThatCannotBeReadHasNoRuns) {
    append_run(native_file_system(), log, run(0, RunOutcome::backed_up, "Chrome_1"));
    for (const test::Call call :
         {test::Call::open_folder, test::Call::open_file, test::Call::read}) {
        test::FaultFileSystem failing(native_file_system(), {.nth = 1, .kind = call});
        EXPECT_TRUE(read_runs(failing, log, 10).empty()) << test::name_of(call);
    }
    EXPECT_EQ(read_runs(native_file_system(), log, 10).size(), 1u);
}

}  // namespace
}  // namespace larkspan::store
