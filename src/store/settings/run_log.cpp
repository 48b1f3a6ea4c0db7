#include "store/settings/run_log.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <sstream>
#include <thread>

#include "platform/local_time.h"
#include "store/fault/error.h"
#include "store/fs/file_lock.h"
#include "store/fs/small_file.h"
#include "store/fs/whole_paths.h"
#include "store/text/number_text.h"
#include "store/text/utc_text.h"

namespace larkspan::store {

namespace fs = std::filesystem;
using std::chrono::system_clock;

namespace {

struct OutcomeName {
    RunOutcome outcome;
    const char* word;
};

constexpr std::array<OutcomeName, 6> outcome_names{{
    {RunOutcome::backed_up, "backed-up"},
    {RunOutcome::backed_up_skips, "backed-up-with-skips"},
    {RunOutcome::not_due, "not-due"},
    {RunOutcome::browser_open, "browser-open"},
    {RunOutcome::failed, "failed"},
    {RunOutcome::stopped, "stopped"},
}};

constexpr std::string_view empty_field = "-";
constexpr std::string_view name_separator = ", ";

// How long an append waits for another program's append to finish.
constexpr std::chrono::seconds lock_wait_limit{5};

// A field on one line: no tab or line break inside, "-" for nothing.
std::string field(const std::string& text) {
    if (text.empty()) {
        return std::string(empty_field);
    }
    std::string result = text;
    std::replace_if(
        result.begin(), result.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; },
        ' ');
    return result;
}

std::string read_field(const std::string& text) {
    return text == empty_field ? std::string{} : text;
}

std::optional<std::size_t> parse_count(const std::string& text) {
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::vector<std::string> split(const std::string& text, std::string_view separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos) {
            return parts;
        }
        start = at + separator.size();
    }
}

std::string line_of(const RunRecord& record) {
    std::string pruned;
    for (const auto& name : record.pruned) {
        pruned += (pruned.empty() ? "" : std::string(name_separator)) + name;
    }
    return utc_text(record.time) + '\t' + outcome_word(record.outcome) + '\t' +
           field(record.backup) + '\t' + std::to_string(record.files_skipped) + '\t' +
           field(pruned) + '\t' + field(record.message) + '\n';
}

std::optional<RunRecord> parse_line(const std::string& line) {
    const std::vector<std::string> fields = split(line, "\t");
    if (fields.size() != 6) {
        return std::nullopt;
    }
    const auto time = parse_utc_text(fields[0]);
    const auto outcome =
        std::find_if(outcome_names.begin(), outcome_names.end(),
                     [&](const OutcomeName& name) { return fields[1] == name.word; });
    const auto skipped = parse_count(fields[3]);
    if (!time || outcome == outcome_names.end() || !skipped) {
        return std::nullopt;
    }
    RunRecord record;
    record.time = *time;
    record.outcome = outcome->outcome;
    record.backup = read_field(fields[2]);
    record.files_skipped = *skipped;
    if (const std::string pruned = read_field(fields[4]); !pruned.empty()) {
        record.pruned = split(pruned, name_separator);
    }
    record.message = read_field(fields[5]);
    return record;
}

// Far past what the log is ever let grow to: a larger one, written by something else, is
// not read whole (its runs are not listed, and its next trim keeps the newest line only).
constexpr std::size_t readable_log_limit = 16 * 1024 * 1024;

// The log's whole content; nothing when it is missing, no file, too large or unreadable.
std::optional<std::string> read_log(FileSystem& fs, const fs::path& file) {
    return read_small_file(fs, file, readable_log_limit);
}

// Waits a little for another program's append; nothing when it does not end in time.
std::unique_ptr<FileLock> take_lock(FileSystem& fs, const fs::path& lock_file) {
    const auto deadline = std::chrono::steady_clock::now() + lock_wait_limit;
    for (;;) {
        std::unique_ptr<FileLock> lock;
        try {
            lock = FileLock::try_take(fs, lock_file);
        } catch (const std::exception&) {
            return nullptr;  // no claim to be had: the line is still written
        }
        if (lock) {
            return lock;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The newest whole lines of `content` that fit into `budget` bytes.
std::string newest_lines(const std::string& content, std::size_t budget) {
    std::size_t start = content.size() > budget ? content.size() - budget : 0;
    if (start > 0) {
        const std::size_t line_start = content.find('\n', start - 1);
        start = line_start == std::string::npos ? content.size() : line_start + 1;
    }
    return content.substr(start);
}

}  // namespace

bool run_succeeded(RunOutcome outcome) {
    return outcome == RunOutcome::backed_up || outcome == RunOutcome::backed_up_skips ||
           outcome == RunOutcome::not_due;
}

std::string outcome_word(RunOutcome outcome) {
    for (const auto& name : outcome_names) {
        if (name.outcome == outcome) {
            return name.word;
        }
    }
    return "failed";
}

void append_run(FileSystem& fs, const fs::path& file, const RunRecord& record, std::size_t limit) {
    const fs::path parent = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    if (file.has_parent_path()) {
        make_folders(fs, parent);
    }
    // What is no file (a folder, a pipe nobody reads, a device) is not written to, nor
    // waited on: it is said, and the run goes on.
    require_file_or_nothing(fs, file, true);
    // Without the lock (another program holds it too long) the line is still written;
    // only the trimming waits for a later run.
    const auto lock = take_lock(fs, file.native() + fs::path(".lock").native());
    const std::string before = read_log(fs, file).value_or(std::string());
    std::string line = line_of(record);
    if (!before.empty() && before.back() != '\n') {
        line.insert(line.begin(), '\n');
    }
    const auto folder = fs.open_folder(parent, true);
    if (!folder) {
        throw fs::filesystem_error("cannot write the log", file, folder.error());
    }
    auto made = fs.create_file(**folder, file.filename(), Creation::append, std::nullopt);
    if (!made) {
        require_file_or_nothing(fs, file, true);  // one put there meanwhile
        throw fs::filesystem_error("cannot write the log", file, made.error());
    }
    if (const auto info = fs.status(*made->file); !info || !info->regular) {
        made->file.reset();
        require_file_or_nothing(fs, file, true);
        throw fs::filesystem_error(
            "cannot write the log", file,
            info ? std::make_error_code(std::errc::invalid_argument) : info.error());
    }
    std::error_code error = write_all(fs, *made->file, line);
    if (const std::error_code closed = fs.close(*made->file); !error) {
        error = closed;
    }
    if (error) {
        throw fs::filesystem_error("cannot write the log", file, error);
    }
    if (lock && before.size() + line.size() > limit) {
        const std::string content = read_log(fs, file).value_or(line);
        replace_file_content(fs, file, newest_lines(content, limit / 2));
    }
}

std::vector<RunRecord> read_runs(FileSystem& fs, const fs::path& file, std::size_t count) {
    std::vector<RunRecord> runs;
    try {
        std::istringstream in(read_log(fs, file).value_or(std::string()));
        std::string line;
        while (std::getline(in, line)) {
            if (auto record = parse_line(line)) {
                runs.push_back(std::move(*record));
            }
        }
    } catch (...) {
        // What could be read stands.
    }
    if (runs.size() > count) {
        runs.erase(runs.begin(), runs.end() - static_cast<std::ptrdiff_t>(count));
    }
    return runs;
}

}  // namespace larkspan::store
