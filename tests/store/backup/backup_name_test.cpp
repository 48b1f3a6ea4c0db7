/*
 * Checks that a backup folder's name and the moment it stands for turn into each other.
 * backup_folder_name writes a word and a std::tm as a name, parse_backup_stamp reads the fields
 * back, and stamp_moment and name_moment turn them into a point in UTC by the local time zone.
 * That zone is state of the whole process, so a test with fixed UTC answers holds a ScopedTimeZone
 * until its last conversion.
 */
#include "store/backup/backup_name.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <optional>
#include <string>

#include "support/time_zone.h"

namespace larkspan::store {
namespace {

TEST(BackupName, StampIsReadOnlyFromNamesTheProgramGives) {
    struct Case {
        const char* name;
        std::optional<BackupStamp> stamp;
    };
    // Month, day, hour and minute are tried just outside their ranges. The text is held to
    // strictly too: a missing zero, a space for the underscore, a small first letter or more text
    // after the seconds gives no stamp. The century year 2000 divides by 400 and so has its 29
    // February.
    const Case cases[] = {
        {"Chrome_2025-01-31_08-05-09", BackupStamp{2025, 1, 31, 8, 5, 9}},
        {"Chrome_2024-02-29_23-59-60",
         BackupStamp{2024, 2, 29, 23, 59, 60}},  // leap day, leap second
        {"Chrome_2000-02-29_00-00-00", BackupStamp{2000, 2, 29, 0, 0, 0}},
        {"Chrome_1900-02-29_00-00-00", std::nullopt},  // not a leap year
        {"Chrome_2025-02-29_00-00-00", std::nullopt},
        {"Chrome_2025-04-31_00-00-00", std::nullopt},
        {"Chrome_2025-13-01_00-00-00", std::nullopt},
        {"Chrome_2025-00-01_00-00-00", std::nullopt},
        {"Chrome_2025-01-00_00-00-00", std::nullopt},
        {"Chrome_2025-01-01_24-00-00", std::nullopt},
        {"Chrome_2025-01-01_00-60-00", std::nullopt},
        {"Chrome_2025-01-31_08-05-09 (copy)", std::nullopt},
        {"Chrome_2025-01-31 08-05-09", std::nullopt},
        {"Chrome_2025-1-31_08-05-09", std::nullopt},
        {"chrome_2025-01-31_08-05-09", std::nullopt},
        {"Chrome_", std::nullopt},
        {"notes", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_backup_stamp(c.name, "Chrome"), c.stamp) << c.name;
        EXPECT_EQ(is_made_backup_name(c.name, "Chrome"), c.stamp.has_value()) << c.name;
    }
}

TEST(BackupName, EachWordReadsOnlyItsOwnNames) {
    struct Case {
        const char* name;
        const char* word;
        bool stamped;      // read by this word
        bool other_words;  // another word's backup
    };
    // Chrome begins Chrome-Beta, so comparing beginnings is not enough: the word has to end right
    // at the underscore before the date.
    const Case cases[] = {
        {"Chrome_2025-01-31_08-05-09", "Chrome", true, false},
        {"Chrome-Beta_2025-01-31_08-05-09", "Chrome", false, true},
        {"Chrome_2025-01-31_08-05-09", "Chrome-Beta", false, true},
        {"Chrome-Beta_2025-01-31_08-05-09", "Chrome-Beta", true, false},
        {"Edge_2025-01-31_08-05-09", "Edge", true, false},
        {"Edge_2025-01-31_08-05-09", "Chrome", false, true},
        {"Chrome_Beta_2025-01-31_08-05-09", "Chrome", false, false},  // a word holds no "_"
        {"_2025-01-31_08-05-09", "Chrome", false, false},
        {"Edge_2025-02-30_08-05-09", "Chrome", false, false},  // no real day: by hand
        {"Edge_2025-01-31_08-05-09 (copy)", "Chrome", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " for " + c.word);
        EXPECT_EQ(parse_backup_stamp(c.name, c.word).has_value(), c.stamped);
        EXPECT_EQ(names_other_backup(c.name, c.word), c.other_words);
    }
    std::tm time{};
    // std::tm counts years from 1900 and months from 0, so the untouched tm_mon means January.
    time.tm_year = 2025 - 1900;
    time.tm_mday = 31;
    EXPECT_EQ(backup_folder_name("Edge", time), "Edge_2025-01-31_00-00-00");
}

TEST(BackupName, StampReadsBackWhatTheNameWasMadeFrom) {
    std::tm time{};
    time.tm_year = 2025 - 1900;
    time.tm_mon = 11;
    time.tm_mday = 31;
    time.tm_hour = 23;
    time.tm_min = 5;
    time.tm_sec = 9;
    // Month 11 in std::tm is month 12 in the stamp. The parentheses keep the macro from splitting
    // its arguments at the commas in the braces.
    EXPECT_EQ(parse_backup_stamp(backup_folder_name("Chrome", time), "Chrome"),
              (BackupStamp{2025, 12, 31, 23, 5, 9}));
}

TEST(BackupName, StampGivesBackTheMomentItWasTakenAt) {
    // Now and half a year from now, so both sides of a change of summer time are met.
    const std::time_t now = std::time(nullptr);
    for (const std::time_t moment : {now, now + 183 * 86400}) {
        std::tm local{};
#ifdef _WIN32
        localtime_s(&local, &moment);
#else
        localtime_r(&moment, &local);
#endif
        const auto stamp = parse_backup_stamp(backup_folder_name("Chrome", local), "Chrome");
        ASSERT_TRUE(stamp);
        const auto back = stamp_moment(*stamp);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->seconds, static_cast<std::int64_t>(moment));
#ifndef _WIN32
        // The C library's own offset, in seconds east of UTC; std::tm has no such field on
        // Windows.
        EXPECT_EQ(back->utc_offset, local.tm_gmtoff);
#endif
        EXPECT_EQ(back->utc_offset % 60, 0) << "whole minutes, as every zone has";
    }
}

using namespace std::chrono;

constexpr BackupStamp stamp(int year, int month, int day, int hour, int minute) {
    return {year, month, day, hour, minute, 0};
}

TEST(BackupName, StampIsLocalTime) {
    // A POSIX zone string counts hours west of UTC, so the minus sign means east: 08:05 here is
    // 05:05 UTC.
    const test::ScopedTimeZone zone("XST-3");  // three hours east of UTC, no clock changes
    EXPECT_EQ(name_moment(stamp(2025, 1, 31, 8, 5)), sys_days{2025y / 1 / 31} + 5h + 5min);
}

#ifndef _WIN32
// The Windows C runtime knows only the United States' clock-change dates.
TEST(BackupName, StampFollowsTheClockChanges) {
    // Central Europe: the clock goes from 02:00 to 03:00 on 2025-03-30, back from 03:00
    // to 02:00 on 2025-10-26.
    const test::ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    const sys_days spring = 2025y / 3 / 30;
    // Winter time is one hour ahead of UTC, so 01:30 is 00:30 UTC. Summer time is two hours ahead,
    // so 03:30 is 01:30 UTC, one hour later though the clock shows two.
    EXPECT_EQ(name_moment(stamp(2025, 3, 30, 1, 30)), spring + 30min) << "still winter time";
    EXPECT_EQ(name_moment(stamp(2025, 3, 30, 3, 30)), spring + 1h + 30min) << "summer time";
    EXPECT_EQ(name_moment(stamp(2025, 7, 1, 12, 0)), sys_days{2025y / 7 / 1} + 10h);
    // A time that comes twice: the first, still summer time, whatever was read before it
    // (the C library's own pick follows its last answer).
    for (const auto& before : {stamp(2025, 7, 1, 12, 0), stamp(2025, 12, 1, 12, 0)}) {
        // Called for its effect on the C library alone: its last answer is summer time in one
        // round and winter time in the other. The expected 00:30 UTC is 02:30 less two hours; the
        // second 02:30 would be 01:30 UTC.
        name_moment(before);
        EXPECT_EQ(name_moment(stamp(2025, 10, 26, 2, 30)), sys_days{2025y / 10 / 26} + 30min);
    }
    // Read with the winter offset, 02:30 gives 01:30 UTC, which the clock shows as 03:30.
    EXPECT_EQ(name_moment(stamp(2025, 3, 30, 2, 30)), spring + 1h + 30min)
        << "a time the clock skipped: as 03:30";
}
#endif

}  // namespace
}  // namespace larkspan::store
