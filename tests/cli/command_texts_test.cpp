/*
 * Compares the sentences the command line shows about backup ages, keep decisions, schedules, the
 * last run and verify reports with the wording users should read. The tests build plain values in
 * memory and look at the returned text, so no disk, timer or browser takes part. The schedule
 * tests start from one shared record and change copies of it. Most texts are compared whole, so a
 * change of wording has to be made here as well.
 */
#include "cli/command_texts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/schedule_file.h"
#include "store/settings/run_log.h"
#include "support/time_zone.h"

namespace larkspan::cli {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// Only three keep rules are set, so the texts must name the last 3, 7 daily and 2 yearly and
// nothing else. None of them shows the time.
const ScheduleRecord record{{ScheduleInterval::weekly, {.last = 3, .daily = 7, .yearly = 2}},
                            ScheduleVia::systemd,
                            sys_days{2025y / 3 / 1} + 9h + 5s};

TEST(BackupAge, NoteSaysHowOldAndTheInterval) {
    // The 10 seconds are dropped, not rounded up: 3h20min10s reads 3h20m.
    EXPECT_EQ(not_due_note("Chrome_2025-03-01_00-00-00", 3h + 20min + 10s, 20h),
              "No backup taken: the newest, Chrome_2025-03-01_00-00-00, is 3h20m old, newer "
              "than 20h.");
    // A newest backup dated ahead of the clock gives a negative age, which must not be printed as
    // one. The limit of 24h comes out as 1d.
    EXPECT_EQ(not_due_note("Chrome_2025-03-01_00-00-00", -1h, 24h),
              "No backup taken: the newest, Chrome_2025-03-01_00-00-00, is less than a minute "
              "old, newer than 1d.");
}

TEST(KeepPolicy, TextsForTheUser) {
    // No reason to keep it means it goes.
    EXPECT_EQ(dry_run_line("Chrome_2025-03-01_10-00-00", {}), "remove  Chrome_2025-03-01_10-00-00");
    EXPECT_EQ(dry_run_line("Chrome_2025-03-01_10-00-00", {{KeepReason::daily, KeepReason::weekly}}),
              "keep    Chrome_2025-03-01_10-00-00  (daily, weekly)");
    // The second member overrides the reasons: a backup a rule would keep is still removed, and
    // the note says why.
    EXPECT_EQ(dry_run_line("Chrome_2025-03-01_10-00-00", {{KeepReason::daily}, true}),
              "remove  Chrome_2025-03-01_10-00-00  (for free space)");
    // The last two arguments are the free bytes before and after: 1536 * 1024 more bytes are 1.5
    // MB, counted in steps of 1024.
    EXPECT_EQ(prune_summary(3, 1000, 1000 + 1536 * 1024), "Removed 3 backups; 1.5 MB freed.");
    EXPECT_EQ(prune_summary(1, 5000, 4000), "Removed 1 backup; 0.0 B freed.")
        << "free space that shrank meanwhile is no negative gain";
}

// On only where the system runs them; where the record says otherwise, how, and what to do.
TEST(ScheduleFile, StatusIsWhatTheSystemRunsWithWhatTheyWereTurnedOnWith) {
    // An empty keep policy reads "keeping every backup", and its command to turn them on again
    // carries no keep options.
    ScheduleRecord task = record;
    task.settings.keep = {};
    task.via = ScheduleVia::task_scheduler;
    ScheduleRecord crontab = record;
    crontab.via = ScheduleVia::crontab;
    // Starts with the full stop because it is joined to two different sentences.
    const std::string again =
        ". \"larkspan schedule weekly --keep-last 3 --keep-daily 7 --keep-yearly 2\" turns them "
        "on again.";
    // The first member is what was recorded when backups were turned on, the second what the
    // system runs now. The cases cover neither, both, the record alone and the system alone, since
    // each needs other advice.
    const struct {
        ScheduleStatus status;
        std::string said;
    } cases[] = {
        {{std::nullopt, std::nullopt}, "Automatic backups are off."},
        {{record, ScheduleVia::systemd},
         "Automatic backups are on: weekly, keeping the last 3, 7 daily, 2 yearly, by a systemd "
         "user timer."},
        {{task, ScheduleVia::task_scheduler},
         "Automatic backups are on: weekly, keeping every backup, by the Windows Task Scheduler."},
        {{crontab, ScheduleVia::crontab},
         "Automatic backups are on: weekly, keeping the last 3, 7 daily, 2 yearly, by the line "
         "given for your crontab."},
        {{record, std::nullopt},
         "Automatic backups are off: they were turned on (weekly, keeping the last 3, 7 daily, 2 "
         "yearly) by a systemd user timer, but its timer is not enabled now, or its units are "
         "gone" +
             again},
        {{crontab, std::nullopt},
         "Automatic backups are off: they were turned on (weekly, keeping the last 3, 7 daily, 2 "
         "yearly) by the line given for your crontab, but no line of your crontab runs them "
         "(crontab -l)" +
             again},
        {{task, std::nullopt},
         "Automatic backups are off: they were turned on (weekly, keeping every backup) by the "
         "Windows Task Scheduler, but the task is gone now, or disabled. \"larkspan schedule "
         "weekly\" turns them on again."},
        {{std::nullopt, ScheduleVia::systemd},
         "Automatic backups are on, by a systemd user timer, but what they were turned on with "
         "is not known here. \"larkspan schedule off\" turns them off; \"larkspan schedule "
         "daily\" (or hourly, weekly) sets them anew."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(schedule_status_text(c.status), c.said);
    }
    // After turning off, a record with nothing running needs no explanation, unlike in the status
    // text above.
    EXPECT_EQ(off_text({record, std::nullopt}), "Automatic backups are off.");
    EXPECT_EQ(off_text({crontab, ScheduleVia::crontab}),
              "Automatic backups are off for Larkspan, but a line in your crontab still runs "
              "them, keep rules included: remove it with crontab -e.");
}

TEST(ScheduleFile, LastRunIsTheLogsNewest) {
    // The records hold UTC times. A fixed zone keeps the expected midnight the same on every
    // machine.
    const test::ScopedTimeZone zone("UTC0");
    EXPECT_EQ(last_run_text({}), "No automatic run yet.");
    const store::RunRecord first{
        sys_days{2025y / 3 / 1}, store::RunOutcome::backed_up, "B", 0, {}, {}};
    const store::RunRecord last{
        sys_days{2025y / 3 / 2}, store::RunOutcome::failed, {}, 0, {}, "disk full"};
    // The records are given oldest first, and only the second one is told, with its error.
    EXPECT_EQ(last_run_text({first, last}),
              "Last automatic run: 2025-03-02 00:00:00  failed: disk full");
}

TEST(InstallText, SaysWhatWasDoneOrWhatToDo) {
    // Hides the record at the top of the file: daily, with no keep rules.
    const ScheduleRecord record{{ScheduleInterval::daily, {}}, ScheduleVia::systemd, {}};
    // Where the timer could be set up, the answer is the status text itself.
    EXPECT_EQ(install_text({ScheduleVia::systemd, {}}, record),
              schedule_status_text({record, ScheduleVia::systemd}));
    const std::string text = install_text({ScheduleVia::crontab, "@hourly 'x'"}, record);
    EXPECT_NE(text.find("No user service manager runs here"), std::string::npos);
    // The crontab line stands alone between blank lines, unchanged, so that it can be copied
    // whole.
    EXPECT_NE(text.find("\n\n@hourly 'x'\n\n"), std::string::npos);
}

TEST(Texts, AVerifyReportCountsAgainstTheManifestOnlyWhatItLists) {
    using Kind = store::FileProblem::Kind;
    const struct {
        std::vector<Kind> kinds;
        std::string first_line;
    } cases[] = {
        {{Kind::damaged, Kind::missing}, "b: 2 of 3 files do not match"},
        {{Kind::unexpected}, "b: 1 file is not in its manifest"},
        {{Kind::unreadable}, "b: 1 could not be read"},
        {{Kind::damaged, Kind::unexpected, Kind::unexpected, Kind::unreadable},
         "b: 1 of 3 files does not match, 2 files are not in its manifest, and 1 could not be "
         "read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first_line);
        VerifyResult result;
        result.manifest.kind = store::ManifestState::Kind::whole;
        // The "of 3" in the first lines. Only damaged and missing files count against it: the last
        // case has four problems but reads 1 of 3.
        result.files = 3;
        for (std::size_t i = 0; i < c.kinds.size(); ++i) {
            result.problems.push_back({"f" + std::to_string(i), c.kinds[i], "Permission denied"});
        }
        const std::string report = verify_report("b", result);
        // The rest of the report is not compared here.
        EXPECT_EQ(report.substr(0, report.find('\n')), c.first_line);
    }
}

}  // namespace
}  // namespace larkspan::cli
