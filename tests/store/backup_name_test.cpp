#include "store/backup_name.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>

namespace larkspan::store {
namespace {

TEST(BackupName, StampIsReadOnlyFromNamesTheProgramGives) {
    struct Case {
        const char* name;
        std::optional<BackupStamp> stamp;
    };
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
        EXPECT_EQ(parse_backup_stamp(c.name), c.stamp) << c.name;
        EXPECT_EQ(is_made_backup_name(c.name), c.stamp.has_value()) << c.name;
    }
}

TEST(BackupName, StampReadsBackWhatTheNameWasMadeFrom) {
    std::tm time{};
    time.tm_year = 2025 - 1900;
    time.tm_mon = 11;
    time.tm_mday = 31;
    time.tm_hour = 23;
    time.tm_min = 5;
    time.tm_sec = 9;
    EXPECT_EQ(parse_backup_stamp(backup_folder_name(time)), (BackupStamp{2025, 12, 31, 23, 5, 9}));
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
        const auto stamp = parse_backup_stamp(backup_folder_name(local));
        ASSERT_TRUE(stamp);
        const auto back = stamp_moment(*stamp);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->seconds, static_cast<std::int64_t>(moment));
#ifndef _WIN32
        EXPECT_EQ(back->utc_offset, local.tm_gmtoff);
#endif
        EXPECT_EQ(back->utc_offset % 60, 0) << "whole minutes, as every zone has";
    }
}

}  // namespace
}  // namespace larkspan::store
