#include "core/due_notice.h"

#include <gtest/gtest.h>

#include "store/fs/native_file_system.h"
#include "support/temp_dir.h"

namespace larkspan {
namespace {

using namespace std::chrono;

const sys_seconds now = sys_days{2025y / 6 / 15} + 12h;

TEST(DueNotice, ABackupIsAskedForOncePerDuePeriodOnlyWhileTheBrowserIsOpen) {
    struct Case {
        const char* what;
        bool open;
        std::optional<hours> newest_age;  // nothing: no backup yet
        ScheduleInterval interval;
        std::optional<hours> asked_ago;
        std::optional<hours> later_ago;
        bool asked;
        hours since_ago = hours{24 * 30};
    };
    using enum ScheduleInterval;
    const Case cases[] = {
        {"closed: the run backs up, nothing is asked", false, hours{72}, daily, {}, {}, false},
        {"open, within the interval and the grace", true, hours{47}, daily, {}, {}, false},
        {"open, past the interval and the grace", true, hours{49}, daily, {}, {}, true},
        {"asked two hours ago", true, hours{72}, daily, hours{2}, {}, false},
        {"asked a grace ago: asked again", true, hours{72}, daily, hours{25}, {}, true},
        {"Later, said 23 hours ago", true, hours{72}, daily, hours{30}, hours{23}, false},
        {"Later, said a grace ago: asked again", true, hours{72}, daily, hours{30}, hours{25},
         true},
        {"asked at a time ahead (a clock set back) holds nothing off",
         true,
         hours{72},
         daily,
         hours{-5},
         {},
         true},
        {"no backup yet, turned on three days ago", true, {}, daily, {}, {}, true, hours{72}},
        {"no backup yet, turned on a day ago", true, {}, daily, {}, {}, false, hours{24}},
        {"hourly: the grace is 12 hours", true, hours{14}, hourly, {}, {}, true},
        {"hourly: not yet at 12 hours", true, hours{12}, hourly, {}, {}, false},
        {"hourly: asked 11 hours ago", true, hours{30}, hourly, hours{11}, {}, false},
        {"weekly: the grace is a week", true, hours{24 * 13}, weekly, {}, {}, false},
        {"weekly: past two weeks", true, hours{24 * 15}, weekly, {}, {}, true},
        {"weekly: asked six days ago", true, hours{24 * 20}, weekly, hours{24 * 6}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DueQuestion question;
        question.browser_open = c.open;
        if (c.newest_age) {
            question.newest = now - *c.newest_age;
        }
        question.since = now - c.since_ago;
        question.interval = c.interval;
        question.now = now;
        if (c.asked_ago) {
            question.record.asked = now - *c.asked_ago;
        }
        if (c.later_ago) {
            question.record.later = now - *c.later_ago;
        }
        EXPECT_EQ(backup_asked_for(question), c.asked);
    }
}

TEST(DueNotice, AFailureIsToldOncePerReason) {
    NoticeRecord record;
    EXPECT_TRUE(failure_told("Not enough free space.", record));
    record.failure = "Not enough free space.";
    EXPECT_FALSE(failure_told("Not enough free space.", record)) << "told already";
    EXPECT_TRUE(failure_told("The backup folder cannot be written to.", record));
    record.failure = "two lines";
    EXPECT_FALSE(failure_told("two\nlines", record)) << "as the record keeps it, on one line";
}

TEST(DueNotice, TheRecordIsKeptWholeAndADamagedOneAsksAgain) {
    const NoticeRecord record{now - 5h, now - 1h, "The disk is full.", now - 2h,
                              "no notification service answers"};
    EXPECT_EQ(parse_notice_record(notice_record_text(record)), record);
    EXPECT_EQ(parse_notice_record(""), NoticeRecord{});
    const NoticeRecord damaged =
        parse_notice_record("asked=yesterday\r\nlater=2025-02-30T00:00:00Z\r\nfailure=x\r\nz\n");
    EXPECT_EQ(damaged, (NoticeRecord{{}, {}, "x", {}, {}})) << "what does not read is passed over";
    NoticeRecord broken_line = record;
    broken_line.failure = "first\nasked=2000-01-01T00:00:00Z";
    EXPECT_EQ(parse_notice_record(notice_record_text(broken_line)).asked, record.asked)
        << "a line break in a reason cannot forge another line";

    const test::TempDir temp;
    const auto file = temp / "state" / "larkspan" / "notices.txt";
    EXPECT_EQ(load_notice_record(store::native_file_system(), file), NoticeRecord{});
    save_notice_record(store::native_file_system(), file, record);
    EXPECT_EQ(load_notice_record(store::native_file_system(), file), record);
    EXPECT_EQ(load_notice_record(store::native_file_system(), temp / "state"), NoticeRecord{})
        << "a folder there reads as none";
}

}  // namespace
}  // namespace larkspan
