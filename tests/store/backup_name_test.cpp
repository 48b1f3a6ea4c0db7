#include "store/backup_name.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace larkspan::store
