#include "core/startup_warning.h"

#include <algorithm>
#include <array>
#include <ctime>

#include "platform/local_time.h"
#include "store/fs/native_file_system.h"
#include "store/fs/small_file.h"
#include "store/text/path_text.h"
#include "store/text/utc_text.h"

namespace larkspan {

namespace fs = std::filesystem;
using std::chrono::system_clock;

namespace {

constexpr const char* warning_title = "Automatic backups";

std::string local_text(system_clock::time_point time) {
    const std::tm local = platform::local_time_at(system_clock::to_time_t(time));
    std::array<char, 32> text{};
    const std::size_t length = std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M", &local);
    return std::string(text.data(), length);
}

std::string log_sentence(const fs::path& log_file) {
    return "\n\nEvery automatic run is written down in " + store::display_path(log_file) + ".";
}

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '.' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

}  // namespace

std::optional<StartupWarning> startup_warning(const std::optional<ScheduleRecord>& schedule,
                                              const std::vector<store::RunRecord>& runs,
                                              system_clock::time_point now,
                                              const std::optional<std::string>& warned,
                                              const fs::path& log_file) {
    if (!schedule) {
        return std::nullopt;
    }
    std::optional<StartupWarning> warning;
    if (!runs.empty() && (runs.back().outcome == store::RunOutcome::failed ||
                          runs.back().outcome == store::RunOutcome::stopped)) {
        const store::RunRecord& last = runs.back();
        const std::string why =
            last.outcome == store::RunOutcome::stopped
                ? "was stopped before its end"
                : "failed" + (last.message.empty() ? std::string() : ": " + trimmed(last.message));
        warning = StartupWarning{"failed " + store::utc_text(last.time), warning_title,
                                 "The last automatic backup, at " + local_text(last.time) + ", " +
                                     why + "." + log_sentence(log_file)};
    } else {
        // Since the last success, or since automatic backups were turned on.
        system_clock::time_point reference = schedule->since;
        bool succeeded = false;
        for (const auto& run : runs) {
            if (store::run_succeeded(run.outcome) && run.time >= reference) {
                reference = run.time;
                succeeded = true;
            }
        }
        const auto allowed = interval_length(schedule->settings.interval) * missed_intervals_limit;
        if (now - reference > allowed) {
            const bool any_run = std::any_of(runs.begin(), runs.end(),
                                             [&](const auto& run) { return run.time > reference; });
            const bool all_browser_open =
                any_run && std::all_of(runs.begin(), runs.end(), [&](const auto& run) {
                    return run.time <= reference || run.outcome == store::RunOutcome::browser_open;
                });
            std::string reason;
            if (!any_run) {
                reason = schedule->via == ScheduleVia::crontab
                             ? "No automatic run has started: was the line added to your "
                               "crontab?"
                             : "No automatic run has started: the system's scheduler does "
                               "not start the program. \"larkspan schedule\" says how it "
                               "is set up.";
            } else if (all_browser_open) {
                reason =
                    "The browser was open at every try, and a backup is only taken "
                    "while it is closed. Close it for a while, or back up now.";
            } else {
                reason = "The runs since then did not make one.";
            }
            warning = StartupWarning{
                "missed " + store::utc_text(reference), warning_title,
                std::string(succeeded ? "No automatic backup has been made since "
                                      : "No automatic backup has been made since they were "
                                        "turned on, at ") +
                    local_text(reference) + ", more than " +
                    std::to_string(missed_intervals_limit) + " " +
                    (schedule->settings.interval == ScheduleInterval::hourly  ? "hours"
                     : schedule->settings.interval == ScheduleInterval::daily ? "days"
                                                                              : "weeks") +
                    ".\n\n" + reason + log_sentence(log_file)};
        }
    }
    if (warning && warned && *warned == warning->key) {
        return std::nullopt;
    }
    return warning;
}

StartupWarning unshown_warning(const BrowserKind& browser, const std::string& why,
                               const fs::path& log_file) {
    const std::string name(browser.short_name);
    return {"unshown", warning_title,
            "A backup of " + name + " was due while " + name +
                " was open, and no notification could ask you for one (" + trimmed(why) +
                "). Close " + name + " for a while, or back up now." + log_sentence(log_file)};
}

std::optional<std::string> read_warned_marker(store::FileSystem& fs,
                                              const fs::path& file) noexcept {
    try {
        auto text = store::read_small_file(fs, file, 1024);
        if (text) {
            while (!text->empty() && (text->back() == '\n' || text->back() == '\r')) {
                text->pop_back();
            }
        }
        return text;
    } catch (...) {
        return std::nullopt;
    }
}

void write_warned_marker(store::FileSystem& fs, const fs::path& file, const std::string& key) {
    store::write_small_file(fs, file, key + "\n");
}

}  // namespace larkspan
