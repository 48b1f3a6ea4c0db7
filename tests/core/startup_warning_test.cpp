#include "core/startup_warning.h"

#include <gtest/gtest.h>

#include "store/fs/native_file_system.h"
#include "support/temp_dir.h"
#include "support/time_zone.h"

namespace larkspan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using namespace std::chrono_literals;
using store::RunOutcome;
using store::RunRecord;

const sys_days day = 2025y / 3 / 1;
const fs::path log_file = "/home/ann/.local/state/larkspan/larkspan.log";

ScheduleRecord daily_since(system_clock::time_point since, ScheduleVia via = ScheduleVia::systemd) {
    return {{ScheduleInterval::daily, {}}, via, since};
}

RunRecord at(system_clock::time_point time, RunOutcome outcome, std::string message = {}) {
    return {time, outcome, {}, 0, {}, std::move(message)};
}

struct Case {
    const char* what;
    std::optional<ScheduleRecord> schedule;
    std::vector<RunRecord> runs;
    system_clock::time_point now;
    std::optional<std::string> key;  // of the warning due; nothing: none
    const char* says = "";           // a part of its text
};

TEST(StartupWarning, WarnsWhenTheLastRunFailedOrNoneSucceededForThreeIntervals) {
    const test::ScopedTimeZone zone("UTC0");
    const auto since = day + 8h;
    const Case cases[] = {
        {"automatic backups off", std::nullopt, {at(day, RunOutcome::failed)}, day + 1h, {}},
        {"all well", daily_since(since), {at(day + 9h, RunOutcome::backed_up)}, day + 48h, {}},
        {"the last run failed",
         daily_since(since),
         {at(day + 9h, RunOutcome::backed_up), at(day + 10h, RunOutcome::failed, "disk full.")},
         day + 11h,
         "failed 2025-03-01T10:00:00Z",
         "The last automatic backup, at 2025-03-01 10:00, failed: disk full.\n\nEvery "
         "automatic run is written down in /home/ann/.local/state/larkspan/larkspan.log."},
        {"the last run was stopped",
         daily_since(since),
         {at(day + 10h, RunOutcome::stopped)},
         day + 11h,
         "failed 2025-03-01T10:00:00Z",
         "was stopped before its end"},
        {"a failure followed by a success is over",
         daily_since(since),
         {at(day + 9h, RunOutcome::failed), at(day + 10h, RunOutcome::backed_up_skips)},
         day + 11h,
         {}},
        {"not due and browser-open runs are no failures",
         daily_since(since),
         {at(day + 9h, RunOutcome::backed_up), at(day + 10h, RunOutcome::not_due),
          at(day + 11h, RunOutcome::browser_open)},
         day + 12h,
         {}},
        {"the browser open at every try for more than three days",
         daily_since(since),
         {at(day + 9h, RunOutcome::backed_up), at(day + 30h, RunOutcome::browser_open),
          at(day + 80h, RunOutcome::browser_open)},
         day + 9h + 72h + 1s,
         "missed 2025-03-01T09:00:00Z",
         "The browser was open at every try"},
        {"just three days is not yet more",
         daily_since(since),
         {at(day + 9h, RunOutcome::backed_up), at(day + 30h, RunOutcome::browser_open)},
         day + 9h + 72h,
         {}},
        {"a recent not-due run counts as success: backups made by hand keep it quiet",
         daily_since(since),
         {at(day + 9h, RunOutcome::backed_up), at(day + 80h, RunOutcome::not_due)},
         day + 100h,
         {}},
        {"no run at all since it was turned on",
         daily_since(since),
         {},
         since + 73h,
         "missed 2025-03-01T08:00:00Z",
         "No automatic run has started"},
        {"a crontab line that was never added",
         daily_since(since, ScheduleVia::crontab),
         {},
         since + 73h,
         "missed 2025-03-01T08:00:00Z",
         "was the line added to your crontab?"},
        {"runs from before it was turned on do not count",
         daily_since(since),
         {at(day + 1h, RunOutcome::backed_up)},
         since + 73h,
         "missed 2025-03-01T08:00:00Z",
         "since they were turned on, at 2025-03-01 08:00"},
        {"hourly: three hours",
         ScheduleRecord{{ScheduleInterval::hourly, {}}, ScheduleVia::systemd, since},
         {at(since + 1h, RunOutcome::backed_up)},
         since + 1h + 3h + 1s,
         "missed 2025-03-01T09:00:00Z",
         "more than 3 hours"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto warning = startup_warning(c.schedule, c.runs, c.now, std::nullopt, log_file);
        ASSERT_EQ(warning.has_value(), c.key.has_value());
        if (warning) {
            EXPECT_EQ(warning->key, *c.key);
            EXPECT_NE(warning->text.find(c.says), std::string::npos) << warning->text;
            EXPECT_NE(warning->text.find(log_file.string()), std::string::npos) << warning->text;
            EXPECT_EQ(warning->title, "Automatic backups");
        }
    }
}

TEST(StartupWarning, OncePerFailureNotAtEveryStart) {
    const test::TempDir temp;
    const fs::path marker = temp / "state" / "warned.txt";
    const auto schedule = daily_since(day);
    std::vector<RunRecord> runs = {at(day + 1h, RunOutcome::failed, "no room")};

    // Start-up as the window does it: warn, then remember.
    const auto start = [&](system_clock::time_point now) {
        const auto warning = startup_warning(
            schedule, runs, now, read_warned_marker(store::native_file_system(), marker), log_file);
        if (warning) {
            write_warned_marker(store::native_file_system(), marker, warning->key);
        }
        return warning.has_value();
    };
    EXPECT_FALSE(read_warned_marker(store::native_file_system(), marker));
    EXPECT_TRUE(start(day + 2h));
    EXPECT_FALSE(start(day + 3h)) << "the same failure";
    runs.push_back(at(day + 4h, RunOutcome::failed, "no room"));
    EXPECT_TRUE(start(day + 5h)) << "a new failure";
    EXPECT_FALSE(start(day + 6h));
    runs.push_back(at(day + 7h, RunOutcome::backed_up));
    EXPECT_FALSE(start(day + 8h));
    EXPECT_TRUE(start(day + 7h + 73h)) << "none since for three days";
    EXPECT_FALSE(start(day + 7h + 74h));

    test::write_file(marker, std::string(5000, 'x'));
    EXPECT_FALSE(read_warned_marker(store::native_file_system(), marker))
        << "no marker of that size";
}

}  // namespace
}  // namespace larkspan
