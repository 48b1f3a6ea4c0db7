#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "core/schedule_definition.h"
#include "store/fs/file_system.h"

// Whether a scheduled run asks the user for a backup that is due, and what the runs have
// asked and told already, remembered between them. Pure, but for the record's file.
namespace larkspan {

using std::chrono::sys_seconds;

// What the scheduled runs asked and told, kept in the program's state folder.
struct NoticeRecord {
    std::optional<sys_seconds> asked;  // when a due backup was last asked for
    std::optional<sys_seconds> later;  // when the user last answered "Later"
    // The reason of the failed run last told of; empty when none is, or the runs succeed
    // since.
    std::string failure;
    // When a notification last could not be shown (no notification service answered),
    // and why, for the window to say at its start; nothing once it has.
    std::optional<sys_seconds> unshown;
    std::string unshown_why;

    bool operator==(const NoticeRecord&) const = default;
};

// How far past its interval a backup may be before a run with the browser open asks for
// it, and how long a question (or a "Later") holds before it is asked again: the later of
// 12 hours and one interval.
std::chrono::seconds due_grace(ScheduleInterval interval);

struct DueQuestion {
    bool browser_open = false;
    // When the newest backup the program made was made; nothing where there is none.
    std::optional<sys_seconds> newest;
    // When automatic backups were turned on: the start where there is no backup yet.
    sys_seconds since;
    ScheduleInterval interval = ScheduleInterval::daily;
    sys_seconds now;
    NoticeRecord record;
};

// Whether to ask the user for a backup now: the browser is open (a closed one is simply
// backed up), and the newest backup (or, with none, the start) is older than the interval
// and the grace; but not where it was asked for, or "Later" said, less than a grace ago:
// once per due period, not every hour.
bool backup_asked_for(const DueQuestion& question);

// Whether a run that failed for `reason` tells of it: once per failure, so not where the
// last told is the same and no run succeeded since.
bool failure_told(const std::string& reason, const NoticeRecord& record);

// The record's text, and back: "key=value" lines; unknown keys and values that do not
// read are passed over, so a damaged record asks again rather than never.
std::string notice_record_text(const NoticeRecord& record);
NoticeRecord parse_notice_record(const std::string& text);

// The record in `file`; an empty one where there is none or it cannot be read. Never
// throws.
NoticeRecord load_notice_record(store::FileSystem& fs, const std::filesystem::path& file) noexcept;
// Writes it in one step (temporary file, flushed, renamed), making the folder where it is
// missing. Throws std::filesystem::filesystem_error, or store::Error (Fault::not_a_file).
void save_notice_record(store::FileSystem& fs, const std::filesystem::path& file,
                        const NoticeRecord& record);

}  // namespace larkspan
