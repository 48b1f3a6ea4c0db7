#include "core/schedule_file.h"

#include <gtest/gtest.h>

#include "store/fs/native_file_system.h"
#include "support/temp_dir.h"
#include "support/time_zone.h"

namespace larkspan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using namespace std::chrono_literals;

const ScheduleRecord record{
    {ScheduleInterval::weekly, {.last = 3, .daily = 7, .yearly = 2, .free = 20ULL << 30}},
    ScheduleVia::systemd,
    sys_days{2025y / 3 / 1} + 9h + 5s};

TEST(ScheduleFile, KeepsWhatAutomaticBackupsWereTurnedOnWith) {
    const test::TempDir temp;
    const fs::path file = temp / "config" / "larkspan" / "schedule.txt";
    EXPECT_FALSE(load_schedule(store::native_file_system(), file)) << "off until turned on";
    save_schedule(store::native_file_system(), file, record);
    EXPECT_EQ(test::read_file(file),
              "interval=weekly\nkeep-last=3\nkeep-daily=7\nkeep-yearly=2\nkeep-free=20GB\n"
              "via=systemd\nsince=2025-03-01T09:00:05Z\n");
    EXPECT_EQ(load_schedule(store::native_file_system(), file), record);

    ScheduleRecord other = record;
    other.settings = {ScheduleInterval::hourly, {}};
    other.via = ScheduleVia::crontab;
    save_schedule(store::native_file_system(), file, other);
    EXPECT_EQ(load_schedule(store::native_file_system(), file), other);

    forget_schedule(store::native_file_system(), file);
    EXPECT_FALSE(load_schedule(store::native_file_system(), file));
    EXPECT_NO_THROW(forget_schedule(store::native_file_system(), file)) << "already off";
}

TEST(ScheduleFile, AFileThatIsNotWholeCountsAsOff) {
    const std::string whole = schedule_file_text(record);
    EXPECT_EQ(parse_schedule_file(whole), record);
    EXPECT_EQ(parse_schedule_file("via=systemd\r\ninterval=weekly\r\nsince=2025-03-01T09:00:05Z\r\n"
                                  "keep-yearly=2\r\nkeep-daily=7\r\nkeep-last=3\r\ncomment=x\r\n"
                                  "keep-free=20480MB\r\n"),
              record)
        << "any order, Windows line ends, unknown keys passed over";
    const char* broken[] = {
        "",
        "interval=weekly\nvia=systemd\n",                               // no time
        "interval=monthly\nvia=systemd\nsince=2025-03-01T09:00:05Z\n",  // no such interval
        "interval=daily\nvia=cron\nsince=2025-03-01T09:00:05Z\n",       // no such scheduler
        "interval=daily\nvia=systemd\nsince=2025-02-30T09:00:05Z\n",    // no such day
        "interval=daily\nvia=systemd\nsince=2025-03-01T09:00:05Z\nkeep-daily=-1\n",
        "interval=daily\nvia=systemd\nsince=2025-03-01T09:00:05Z\nkeep-free=20\n",
        "\xff\xfe\x00\x01",
    };
    for (const char* text : broken) {
        EXPECT_FALSE(parse_schedule_file(text)) << text;
    }
}

}  // namespace
}  // namespace larkspan
