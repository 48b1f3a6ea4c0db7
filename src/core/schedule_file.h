#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "core/schedule_definition.h"
#include "store/fs/file_system.h"
#include "store/settings/run_log.h"

// What automatic backups were turned on with, remembered so `larkspan schedule` and the
// window can say it: a small text file of "key=value" lines, replaced whole.
namespace larkspan {

// Who starts the automatic runs.
enum class ScheduleVia {
    systemd,         // a systemd user timer
    task_scheduler,  // the Windows Task Scheduler
    crontab,         // the user's crontab, by the line the program printed (it cannot tell
                     // whether the user added it)
};

struct ScheduleRecord {
    ScheduleSettings settings;
    ScheduleVia via = ScheduleVia::systemd;
    std::chrono::system_clock::time_point since;  // when it was turned on, to the second

    bool operator==(const ScheduleRecord&) const = default;
};

// Who runs them, in words: "by a systemd user timer", "by the Windows Task Scheduler", "by
// the line given for your crontab".
std::string scheduler_words(ScheduleVia via);

// The file's text, and back. Reading gives nothing for a text that is not whole (a key
// missing, a value out of range); unknown keys are passed over.
std::string schedule_file_text(const ScheduleRecord& record);
std::optional<ScheduleRecord> parse_schedule_file(const std::string& text);

// Writes `record` to `file` in one step (temporary file, flushed, renamed); throws
// std::filesystem::filesystem_error, or store::Error (Fault::not_a_file) where a folder or
// a pipe stands at `file`, leaving the old file.
void save_schedule(store::FileSystem& fs, const std::filesystem::path& file,
                   const ScheduleRecord& record);
// The record in `file`; nothing when automatic backups are off (no file) or the file
// cannot be read (or is no regular file, never waited on). Never throws.
std::optional<ScheduleRecord> load_schedule(store::FileSystem& fs,
                                            const std::filesystem::path& file) noexcept;
// Removes `file`; a missing one is fine. Throws std::filesystem::filesystem_error, or
// store::Error (Fault::not_a_file) where a folder stands there.
void forget_schedule(store::FileSystem& fs, const std::filesystem::path& file);

}  // namespace larkspan
