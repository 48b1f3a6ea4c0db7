#include "core/schedule_file.h"

#include <algorithm>
#include <array>
#include <map>
#include <sstream>
#include "core/key_value_lines.h"

#include "store/fs/native_file_system.h"
#include "store/fs/small_file.h"
#include "store/fs/whole_paths.h"
#include "store/text/utc_text.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

struct ViaName {
    ScheduleVia via;
    const char* word;
    const char* words_for_user;
};

constexpr std::array<ViaName, 3> via_names{{
    {ScheduleVia::systemd, "systemd", "by a systemd user timer"},
    {ScheduleVia::task_scheduler, "task-scheduler", "by the Windows Task Scheduler"},
    {ScheduleVia::crontab, "crontab", "by the line given for your crontab"},
}};

const ViaName& name_of(ScheduleVia via) {
    for (const auto& name : via_names) {
        if (name.via == via) {
            return name;
        }
    }
    return via_names.front();
}

}  // namespace

std::string scheduler_words(ScheduleVia via) {
    return name_of(via).words_for_user;
}

std::string schedule_file_text(const ScheduleRecord& record) {
    std::string text = "interval=" + interval_word(record.settings.interval) + "\n";
    const std::vector<std::string> keep = keep_arguments(record.settings.keep);
    for (std::size_t i = 0; i + 1 < keep.size(); i += 2) {
        text += keep[i].substr(2) + "=" + keep[i + 1] + "\n";  // without the leading "--"
    }
    text += std::string("via=") + name_of(record.via).word + "\n";
    text += "since=" + store::utc_text(record.since) + "\n";
    return text;
}

std::optional<ScheduleRecord> parse_schedule_file(const std::string& text) {
    std::map<std::string, std::string> values;
    for (auto& [key, value] : key_value_lines(text)) {
        values[key] = std::move(value);
    }
    ScheduleRecord record;
    const auto interval = parse_interval(values["interval"]);
    const auto since = store::parse_utc_text(values["since"]);
    const auto via = std::find_if(via_names.begin(), via_names.end(),
                                  [&](const ViaName& name) { return values["via"] == name.word; });
    if (!interval || !since || via == via_names.end()) {
        return std::nullopt;
    }
    record.settings.interval = *interval;
    record.since = *since;
    record.via = via->via;
    for (const auto& [key, value] : values) {
        if ("--" + key == keep_free_option) {
            const std::optional<std::uintmax_t> bytes = size_amount(value);
            if (!bytes) {
                return std::nullopt;
            }
            record.settings.keep.free = *bytes;
        } else if (is_keep_option("--" + key)) {
            const std::optional<int> count = keep_count(value);
            if (!count) {
                return std::nullopt;
            }
            set_keep_rule(record.settings.keep, "--" + key, *count);
        }
    }
    return record;
}

void save_schedule(store::FileSystem& fs, const fs::path& file, const ScheduleRecord& record) {
    store::write_small_file(fs, file, schedule_file_text(record));
}

std::optional<ScheduleRecord> load_schedule(store::FileSystem& fs, const fs::path& file) noexcept {
    try {
        const auto text = store::read_small_file(fs, file);
        return text ? parse_schedule_file(*text) : std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

void forget_schedule(store::FileSystem& fs, const fs::path& file) {
    if (!store::something_at(fs, file)) {
        return;
    }
    store::require_file_or_nothing(fs, file, false);
    const auto folder = fs.open_folder(file.parent_path(), true);
    if (!folder) {
        throw fs::filesystem_error("cannot remove", file, folder.error());
    }
    if (const std::error_code error =
            fs.remove(**folder, store::Entry{file.filename(), store::EntryKind::file, {}})) {
        throw fs::filesystem_error("cannot remove", file, error);
    }
}

}  // namespace larkspan
