#include "core/schedule_definition.h"

#include <algorithm>
#include <array>

#include "core/backup_age.h"
#include "platform/program.h"
#include "store/text/path_text.h"

namespace larkspan {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

struct IntervalName {
    ScheduleInterval interval;
    const char* word;
    std::chrono::seconds length;
};

constexpr std::array<IntervalName, 3> interval_names{{
    {ScheduleInterval::hourly, "hourly", 1h},
    {ScheduleInterval::daily, "daily", 24h},
    {ScheduleInterval::weekly, "weekly", 7 * 24h},
}};

constexpr std::chrono::minutes early_start_margin{10};

// The variables store::locations reads, on either system.
constexpr std::array<const char*, 5> location_variables{
    "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "CHROME_CONFIG_HOME", "LOCALAPPDATA"};

bool is_control(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
}

std::string hex_escape(char c) {
    constexpr const char* digits = "0123456789abcdef";
    const auto byte = static_cast<unsigned char>(c);
    return std::string("\\x") + digits[byte >> 4] + digits[byte & 0xf];
}

// The Windows command line is built from wide text but looks only at ASCII characters
// (space, tab, quote, backslash), which no byte of a multi-byte UTF-8 character equals:
// so UTF-8 goes through it byte for byte, on any system.
std::wstring bytes_widened(const std::string& utf8) {
    std::wstring wide;
    for (const char c : utf8) {
        wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    return wide;
}
std::string bytes_narrowed(const std::wstring& wide) {
    std::string bytes;
    for (const wchar_t c : wide) {
        bytes += static_cast<char>(static_cast<unsigned char>(c));
    }
    return bytes;
}

// The folder part of a Windows path, whichever system this runs on.
std::string windows_parent(const std::string& path) {
    const auto last = path.find_last_of("\\/");
    return last == std::string::npos ? std::string{} : path.substr(0, last);
}

std::string shell_quote(const std::string& word) {
    std::string quoted = "'";
    for (const char c : word) {
        if (is_control(c)) {
            throw ScheduleDefinitionError("a crontab line cannot hold a line break: " + word);
        }
        if (c == '\'') {
            quoted += "'\\''";
        } else if (c == '%') {
            quoted += "\\%";  // cron turns a bare % into a line break
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

// A path as the scheduler must get it: exactly, never as near as text can show it.
std::string exact_text(const fs::path& path) {
    if (auto text = store::exact_utf8(path)) {
        return *text;
    }
    throw ScheduleDefinitionError("a path whose name is not text cannot be scheduled: " +
                                  store::utf8(path));
}

struct QuotedWord {
    std::string word;
    std::string_view rest;  // the text after its closing quote
};

// The word systemd_quote wrote at the start of `text`, read back as near as it goes: what
// the quoting never writes is caught by writing the word again.
std::optional<QuotedWord> quoted_word(std::string_view text, bool expand_dollar) {
    if (!text.starts_with('"')) {
        return std::nullopt;
    }
    std::string word;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        const std::string_view next = text.substr(i + 1);
        if (c == '"') {
            return QuotedWord{word, next};
        }
        if (c == '\\' && next.size() >= 3 && next[0] == 'x') {
            const auto digit = [](char d) { return std::string_view("0123456789abcdef").find(d); };
            if (digit(next[1]) == std::string_view::npos ||
                digit(next[2]) == std::string_view::npos) {
                return std::nullopt;
            }
            word += static_cast<char>(digit(next[1]) * 16 + digit(next[2]));
            i += 3;
        } else if ((c == '\\' && !next.empty()) ||
                   ((c == '%' || (c == '$' && expand_dollar)) && next.starts_with(c))) {
            word += next[0];
            ++i;
        } else {
            word += c;
        }
    }
    return std::nullopt;  // no closing quote
}

// Linux paths, whichever system builds the text.
void require_absolute(const fs::path& program) {
    if (!store::utf8(program).starts_with('/')) {
        throw ScheduleDefinitionError("the program's path is not absolute: " +
                                      store::utf8(program));
    }
}

}  // namespace

std::optional<ScheduleInterval> parse_interval(std::string_view word) {
    for (const auto& name : interval_names) {
        if (word == name.word) {
            return name.interval;
        }
    }
    return std::nullopt;
}

std::string interval_word(ScheduleInterval interval) {
    for (const auto& name : interval_names) {
        if (name.interval == interval) {
            return name.word;
        }
    }
    return "daily";
}

std::chrono::seconds interval_length(ScheduleInterval interval) {
    for (const auto& name : interval_names) {
        if (name.interval == interval) {
            return name.length;
        }
    }
    return 24h;
}

std::chrono::seconds due_age(ScheduleInterval interval) {
    return interval_length(interval) - early_start_margin;
}

std::vector<std::string> automatic_run_arguments(const ScheduleSettings& settings,
                                                 const BrowserKind& browser) {
    std::vector<std::string> arguments = {"backup",
                                          "--scheduled",
                                          "--browser",
                                          std::string(browser.id),
                                          "--if-browser-closed",
                                          "--if-older-than",
                                          duration_text(due_age(settings.interval))};
    for (auto& option : keep_arguments(settings.keep)) {
        arguments.push_back(std::move(option));
    }
    return arguments;
}

EnvironmentList location_environment(const store::EnvironmentReader& environment) {
    EnvironmentList list;
    for (const char* name : location_variables) {
        if (const auto value = environment(name); value && !value->empty()) {
            // Read when the scheduler is made, turning it off included: never refused here.
            list.emplace_back(name, store::utf8(*value));
        }
    }
    return list;
}

std::string systemd_quote(std::string_view argument, bool expand_dollar) {
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '\\' || c == '"') {
            quoted += '\\';
            quoted += c;
        } else if (c == '%') {
            quoted += "%%";
        } else if (c == '$' && expand_dollar) {
            quoted += "$$";
        } else if (is_control(c)) {
            quoted += hex_escape(c);
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::string systemd_service_unit(const fs::path& program, const std::vector<std::string>& arguments,
                                 const EnvironmentList& environment) {
    require_absolute(program);
    // systemd expands no variables in the program's own path.
    std::string exec = "ExecStart=" + systemd_quote(exact_text(program), false);
    for (const auto& argument : arguments) {
        exec += " " + systemd_quote(argument);
    }
    std::string unit =
        "# Written by \"larkspan schedule\"; \"larkspan schedule off\" removes it.\n"
        "[Unit]\n"
        "Description=Larkspan: automatic backup of the browser's profile\n"
        "Documentation=man:larkspan(1)\n"
        "\n"
        "[Service]\n"
        "Type=oneshot\n" +
        exec + "\n";
    for (const auto& [name, value] : environment) {
        unit += "Environment=" + systemd_quote(name + "=" + value, false) + "\n";
    }
    unit +=
        "Nice=19\n"
        "IOSchedulingClass=idle\n"
        "# 3: the browser was open, so nothing was done; the next start tries again.\n"
        "SuccessExitStatus=3\n";
    return unit;
}

std::string systemd_log_out_unit(const fs::path& program, const std::vector<std::string>& arguments,
                                 const EnvironmentList& environment) {
    require_absolute(program);
    // "-": its exit code is passed over; 3 says only that the browser was open.
    std::string exec = "ExecStop=-" + systemd_quote(exact_text(program), false);
    for (const auto& argument : arguments) {
        exec += " " + systemd_quote(argument);
    }
    std::string unit =
        "# Written by \"larkspan schedule\"; \"larkspan schedule off\" removes it.\n"
        "[Unit]\n"
        "Description=Larkspan: backup of the browser's profile at log-out\n"
        "Documentation=man:larkspan(1)\n"
        "\n"
        "[Service]\n"
        "Type=oneshot\n"
        "RemainAfterExit=yes\n" +
        exec + "\n";
    for (const auto& [name, value] : environment) {
        unit += "Environment=" + systemd_quote(name + "=" + value, false) + "\n";
    }
    unit +=
        "TimeoutStopSec=30s\n"
        "\n"
        "[Install]\n"
        "WantedBy=default.target\n";
    return unit;
}

std::vector<std::string> log_out_arguments(const std::vector<std::string>& hourly) {
    std::vector<std::string> arguments;
    for (std::size_t i = 0; i < hourly.size(); ++i) {
        if (hourly[i] == "--if-older-than") {
            ++i;
            continue;
        }
        arguments.push_back(hourly[i]);
        if (hourly[i] == "--scheduled") {
            arguments.emplace_back("--at-log-out");
        }
    }
    return arguments;
}

std::string systemd_timer_unit() {
    return "# Written by \"larkspan schedule\"; \"larkspan schedule off\" removes it.\n"
           "[Unit]\n"
           "Description=Larkspan: automatic backup every hour and after log-in\n"
           "Documentation=man:larkspan(1)\n"
           "\n"
           "[Timer]\n"
           "OnCalendar=hourly\n"
           "Persistent=true\n"
           "OnStartupSec=5min\n"
           "\n"
           "[Install]\n"
           "WantedBy=timers.target\n";
}

namespace {

using UnitWriter = std::string (*)(const fs::path&, const std::vector<std::string>&,
                                   const EnvironmentList&);

// Whether `text` is what `write` makes of the program and arguments of its `key` line
// ("ExecStart=", "ExecStop=-") and its environment, the arguments beginning "backup",
// "--scheduled".
bool is_own_unit(std::string_view text, std::string_view key, UnitWriter write) {
    std::optional<std::string_view> exec;
    std::vector<std::string_view> environment_lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        if (line.starts_with(key) && !exec) {
            exec = line.substr(key.size());
        } else if (line.starts_with("Environment=")) {
            environment_lines.push_back(line.substr(std::string_view("Environment=").size()));
        }
        start = end + 1;
    }
    if (!exec) {
        return false;
    }
    const auto program = quoted_word(*exec, false);
    if (!program) {
        return false;
    }
    std::vector<std::string> arguments;
    for (std::string_view rest = program->rest; !rest.empty();) {
        if (!rest.starts_with(' ')) {
            return false;
        }
        const auto argument = quoted_word(rest.substr(1), true);
        if (!argument) {
            return false;
        }
        arguments.push_back(argument->word);
        rest = argument->rest;
    }
    if (arguments.size() < 2 || arguments[0] != "backup" || arguments[1] != "--scheduled") {
        return false;
    }
    EnvironmentList environment;
    for (const std::string_view line : environment_lines) {
        const auto setting = quoted_word(line, false);
        const auto equals = setting ? setting->word.find('=') : std::string::npos;
        if (!setting || !setting->rest.empty() || equals == std::string::npos) {
            return false;
        }
        environment.emplace_back(setting->word.substr(0, equals), setting->word.substr(equals + 1));
    }
    // Whatever the reading above let through, only the very text the program writes counts.
    try {
        const std::u8string path(program->word.begin(), program->word.end());
        return write(fs::path(path), arguments, environment) == text;
    } catch (const ScheduleDefinitionError&) {
        return false;
    }
}

}  // namespace

bool is_own_service_unit(std::string_view text) {
    return is_own_unit(text, "ExecStart=", systemd_service_unit);
}

bool is_own_log_out_unit(std::string_view text) {
    return is_own_unit(text, "ExecStop=-", systemd_log_out_unit);
}

bool is_own_timer_unit(std::string_view text) {
    return text == systemd_timer_unit();
}

std::string crontab_line(const fs::path& program, const std::vector<std::string>& arguments,
                         const EnvironmentList& environment) {
    require_absolute(program);
    std::string line = "@hourly";
    for (const auto& [name, value] : environment) {
        line += " " + name + "=" + shell_quote(value);
    }
    line += " " + shell_quote(exact_text(program));
    for (const auto& argument : arguments) {
        line += " " + shell_quote(argument);
    }
    return line;
}

std::string task_name(const std::string& user_name, const BrowserKind& browser) {
    if (&browser == &google_chrome()) {
        return "Larkspan automatic backup - " + user_name;
    }
    return "Larkspan automatic backup (" + std::string(browser.id) + ") - " + user_name;
}

std::string service_unit_of(const BrowserKind& browser) {
    return &browser == &google_chrome() ? std::string(service_unit_name)
                                        : "larkspan-backup-" + std::string(browser.id) + ".service";
}

std::string timer_unit_of(const BrowserKind& browser) {
    return &browser == &google_chrome() ? std::string(timer_unit_name)
                                        : "larkspan-backup-" + std::string(browser.id) + ".timer";
}

std::string log_out_unit_of(const BrowserKind& browser) {
    return &browser == &google_chrome() ? std::string(log_out_unit_name)
                                        : "larkspan-logout-" + std::string(browser.id) + ".service";
}

namespace {

// The id the rest of a command line names with --browser ("'--browser' 'edge'", as
// crontab_line writes it, or "--browser edge", "--browser=edge", as a person types it);
// Google Chrome's where it names none, as schedules did before browsers were told apart.
std::string browser_named(std::string_view rest) {
    const std::size_t at = rest.find("--browser");
    if (at == std::string_view::npos) {
        return std::string(google_chrome().id);
    }
    std::size_t from = at + std::string_view("--browser").size();
    while (from < rest.size() && (rest[from] == '\'' || rest[from] == ' ' || rest[from] == '=')) {
        ++from;
    }
    std::size_t to = from;
    while (to < rest.size() && ((rest[to] >= 'a' && rest[to] <= 'z') ||
                                (rest[to] >= '0' && rest[to] <= '9') || rest[to] == '-')) {
        ++to;
    }
    return std::string(rest.substr(from, to - from));
}

}  // namespace

bool crontab_runs(std::string_view crontab, const fs::path& program, const BrowserKind& browser) {
    std::vector<std::string> commands;
    try {
        const std::string path = exact_text(program);
        commands = {shell_quote(path) + " 'backup' '--scheduled'", path + " backup --scheduled"};
    } catch (const ScheduleDefinitionError&) {
        return false;  // no line can name it
    }
    for (std::size_t start = 0; start < crontab.size();) {
        const std::size_t end = std::min(crontab.find('\n', start), crontab.size());
        std::string_view line = crontab.substr(start, end - start);
        start = end + 1;
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#') {
            continue;
        }
        for (const auto& command : commands) {
            const std::size_t at = line.find(command);
            // The whole program, not the end of another one's path; and this browser's.
            if (at != std::string_view::npos && at > 0 &&
                (line[at - 1] == ' ' || line[at - 1] == '\t') &&
                browser_named(line.substr(at + command.size())) == browser.id) {
                return true;
            }
        }
    }
    return false;
}

bool task_xml_enabled(std::string_view xml) {
    // UTF-16 of these ASCII names is their bytes with a NUL after each.
    std::string text;
    text.reserve(xml.size());
    for (const char c : xml) {
        if (c != '\0') {
            text += c;
        }
    }
    const std::size_t settings = text.find("<Settings>");
    const std::size_t settings_end = text.find("</Settings>", settings);
    if (settings == std::string::npos || settings_end == std::string::npos) {
        return false;  // no task's definition
    }
    const std::string_view inside =
        std::string_view(text).substr(settings, settings_end - settings);
    return inside.find("<Enabled>false</Enabled>") == std::string_view::npos;
}

std::string xml_escaped(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&apos;";
                break;
            default:
                if (is_control(c) && c != '\t' && c != '\n' && c != '\r') {
                    throw ScheduleDefinitionError("a task cannot hold a control character");
                }
                escaped += c;
        }
    }
    return escaped;
}

std::string task_xml(const fs::path& program, const std::vector<std::string>& arguments,
                     const std::string& user_sid) {
    std::vector<std::wstring> words;
    for (const auto& argument : arguments) {
        words.push_back(bytes_widened(argument));
    }
    const std::string command_line = bytes_narrowed(platform::windows_command_line(words));
    const std::string user = xml_escaped(user_sid);
    return "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
           "<Task version=\"1.2\" "
           "xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n"
           "  <RegistrationInfo>\n"
           "    <Author>Larkspan</Author>\n"
           "    <Description>Backs up the browser's profile when it is closed. Made by "
           "&quot;larkspan schedule&quot;; &quot;larkspan schedule off&quot; removes "
           "it.</Description>\n"
           "  </RegistrationInfo>\n"
           "  <Triggers>\n"
           "    <LogonTrigger>\n"
           "      <Enabled>true</Enabled>\n"
           "      <UserId>" +
           user +
           "</UserId>\n"
           "      <Delay>PT5M</Delay>\n"
           "    </LogonTrigger>\n"
           "    <TimeTrigger>\n"
           "      <Enabled>true</Enabled>\n"
           "      <StartBoundary>2000-01-01T00:00:00</StartBoundary>\n"
           "      <Repetition>\n"
           "        <Interval>PT1H</Interval>\n"
           "        <StopAtDurationEnd>false</StopAtDurationEnd>\n"
           "      </Repetition>\n"
           "    </TimeTrigger>\n"
           "    <SessionStateChangeTrigger>\n"
           "      <Enabled>true</Enabled>\n"
           "      <UserId>" +
           user +
           "</UserId>\n"
           "      <StateChange>SessionLock</StateChange>\n"
           "    </SessionStateChangeTrigger>\n"
           "  </Triggers>\n"
           "  <Principals>\n"
           "    <Principal id=\"Author\">\n"
           "      <UserId>" +
           user +
           "</UserId>\n"
           "      <LogonType>InteractiveToken</LogonType>\n"
           "      <RunLevel>LeastPrivilege</RunLevel>\n"
           "    </Principal>\n"
           "  </Principals>\n"
           "  <Settings>\n"
           "    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>\n"
           "    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>\n"
           "    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>\n"
           "    <AllowHardTerminate>true</AllowHardTerminate>\n"
           "    <StartWhenAvailable>true</StartWhenAvailable>\n"
           "    <RunOnlyIfNetworkAvailable>false</RunOnlyIfNetworkAvailable>\n"
           "    <IdleSettings>\n"
           "      <StopOnIdleEnd>false</StopOnIdleEnd>\n"
           "      <RestartOnIdle>false</RestartOnIdle>\n"
           "    </IdleSettings>\n"
           "    <AllowStartOnDemand>true</AllowStartOnDemand>\n"
           "    <Enabled>true</Enabled>\n"
           "    <Hidden>false</Hidden>\n"
           "    <RunOnlyIfIdle>false</RunOnlyIfIdle>\n"
           "    <WakeToRun>false</WakeToRun>\n"
           "    <ExecutionTimeLimit>PT12H</ExecutionTimeLimit>\n"
           "    <Priority>7</Priority>\n"
           "  </Settings>\n"
           "  <Actions Context=\"Author\">\n"
           "    <Exec>\n"
           "      <Command>" +
           xml_escaped(exact_text(program)) +
           "</Command>\n"
           "      <Arguments>" +
           xml_escaped(command_line) +
           "</Arguments>\n"
           "      <WorkingDirectory>" +
           xml_escaped(windows_parent(exact_text(program))) +
           "</WorkingDirectory>\n"
           "    </Exec>\n"
           "  </Actions>\n"
           "</Task>\n";
}

}  // namespace larkspan
