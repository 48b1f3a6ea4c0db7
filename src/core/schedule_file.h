#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "core/schedule_definition.h"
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

// The file's text, and back. Reading gives nothing for a text that is not whole (a key
// missing, a value out of range); unknown keys are passed over.
std::string schedule_file_text(const ScheduleRecord& record);
std::optional<ScheduleRecord> parse_schedule_file(const std::string& text);

// Writes `record` to `file` in one step (temporary file, flushed, renamed); throws
// std::filesystem::filesystem_error, leaving the old file.
void save_schedule(const std::filesystem::path& file, const ScheduleRecord& record);
// The record in `file`; nothing when automatic backups are off (no file) or the file
// cannot be read. Never throws.
std::optional<ScheduleRecord> load_schedule(const std::filesystem::path& file) noexcept;
// Removes `file`; a missing one is fine. Throws std::filesystem::filesystem_error.
void forget_schedule(const std::filesystem::path& file);

// For `larkspan schedule`: "Automatic backups are on: daily, keeping the last 3, 7 daily,
// by a systemd user timer." or "Automatic backups are off."
std::string schedule_status_text(const std::optional<ScheduleRecord>& record);

// For `larkspan schedule`: "Last automatic run: " and store::run_text of the last run,
// or "No automatic run yet."
std::string last_run_text(const std::vector<store::RunRecord>& runs);

}  // namespace larkspan
