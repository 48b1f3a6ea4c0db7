// What the window's row of automatic backups says, from what they were turned on with and
// the log of their runs.
#include "core/automatic_row.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace larkspan {
namespace {

using namespace std::chrono_literals;
using std::chrono::system_clock;
using store::RunOutcome;
using store::RunRecord;

// A fixed start for the schedule. Runs and the current time are given as hours from it, so no
// result depends on the real clock.
const system_clock::time_point since = system_clock::from_time_t(1'700'000'000);

// Without keep rules the row is expected to say "Keeps every backup".
ScheduleRecord turned_on(ScheduleInterval interval, KeepRules keep = {}) {
    return {{interval, keep}, ScheduleVia::systemd, since};
}

// A negative `after` puts the run before the schedule was turned on.
RunRecord run(std::chrono::hours after, RunOutcome outcome, std::string message = {}) {
    return {since + after, outcome, {}, 0, {}, std::move(message)};
}

// The order matters: `chosen` is an index into this list, and chosen_interval turns the same index
// back into an interval.
const std::vector<std::string> three = {"Off", "Daily", "Weekly"};

TEST(AutomaticRow, SaysHowAutomaticBackupsStand) {
    struct Case {
        const char* what;
        std::optional<ScheduleRecord> schedule;
        // Listed oldest first, as the cases about the last backup and the last failures rely on.
        std::vector<RunRecord> runs;
        std::chrono::hours now;  // after `since`
        AutomaticRow shown;
    };
    // The last three numbers are the ones the row shows, as 7 daily, 4 weekly and 12 monthly; the
    // leading zero adds nothing to the text.
    const KeepRules kept{0, 7, 4, 12};
    // Ages are counted from the run to `now`. A backup at 2h seen at 5h is 3 hours old, and the
    // run at 3h that found nothing due does not hide it. In the failing case the success at 1h
    // bounds the streak, which starts at 2h; at 50h that is 48 hours, shown as 2 days. The stopped
    // run at 30h does not break the streak, and the reason shown is that of the run at 49h.
    const Case cases[] = {
        {"off, whatever the log holds",
         std::nullopt,
         {run(1h, RunOutcome::failed, "x")},
         2h,
         {three, 0, "", false, ""}},
        {"on, no run yet",
         turned_on(ScheduleInterval::daily),
         {},
         2h,
         {three, 1, "Not yet", false, "Keeps every backup"}},
        {"on, runs that found nothing due or the browser open",
         turned_on(ScheduleInterval::weekly, kept),
         {run(1h, RunOutcome::not_due), run(2h, RunOutcome::browser_open)},
         3h,
         {three, 2, "Not yet", false, "Keeps 7 daily, 4 weekly, 12 monthly"}},
        {"the last backup a run made",
         turned_on(ScheduleInterval::daily),
         {run(1h, RunOutcome::backed_up_skips), run(2h, RunOutcome::backed_up),
          run(3h, RunOutcome::not_due)},
         5h,
         {three, 1, "Last automatic backup 3 hours ago", false, "Keeps every backup"}},
        {"a backup of an earlier schedule is not this one's",
         turned_on(ScheduleInterval::daily),
         {run(-1h, RunOutcome::backed_up), run(1h, RunOutcome::browser_open)},
         5h,
         {three, 1, "Not yet", false, "Keeps every backup"}},
        {"failing: since the first failure of the last ones, with the last reason",
         turned_on(ScheduleInterval::daily),
         {run(1h, RunOutcome::backed_up), run(2h, RunOutcome::failed, "disk full"),
          run(30h, RunOutcome::stopped, ""), run(49h, RunOutcome::failed, "no room")},
         50h,
         {three, 1, "Failing since 2 days: no room", true, "Keeps every backup"}},
        {"a success after failures is no failure",
         turned_on(ScheduleInterval::daily),
         {run(1h, RunOutcome::failed, "disk full"), run(2h, RunOutcome::backed_up)},
         3h,
         {three, 1, "Last automatic backup 1 hour ago", false, "Keeps every backup"}},
        {"hourly, set from the command line: an entry of its own",
         turned_on(ScheduleInterval::hourly),
         {},
         1h,
         {{"Off", "Daily", "Weekly", "Hourly"}, 3, "Not yet", false, "Keeps every backup"}},
    };
    // Each field is compared by itself, so a failure names both the case and the part of the row
    // that differs.
    for (const Case& c : cases) {
        const AutomaticRow shown = automatic_row(c.schedule, c.runs, since + c.now);
        EXPECT_EQ(shown.choices, c.shown.choices) << c.what;
        EXPECT_EQ(shown.chosen, c.shown.chosen) << c.what;
        EXPECT_EQ(shown.state, c.shown.state) << c.what;
        EXPECT_EQ(shown.failing, c.shown.failing) << c.what;
        EXPECT_EQ(shown.keep, c.shown.keep) << c.what;
    }
}

// Index 3 gives hourly even though the row lists that entry only while an hourly schedule is set.
// Index 0, "Off", has no interval. Reordering the row's choices without changing this mapping
// would turn on the wrong schedule.
TEST(AutomaticRow, EachEntryIsItsInterval) {
    EXPECT_EQ(chosen_interval(0), std::nullopt);
    EXPECT_EQ(chosen_interval(1), ScheduleInterval::daily);
    EXPECT_EQ(chosen_interval(2), ScheduleInterval::weekly);
    EXPECT_EQ(chosen_interval(3), ScheduleInterval::hourly);
}

}  // namespace
}  // namespace larkspan
