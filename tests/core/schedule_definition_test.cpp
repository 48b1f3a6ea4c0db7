#include "core/schedule_definition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#endif

#include "support/fake_environment.h"
#include "support/temp_dir.h"

#ifndef _WIN32
#include "platform/program.h"
#endif

namespace larkspan {
namespace {

namespace fs = std::filesystem;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// What a careless quoting would split, expand or cut: spaces, quotes, backslashes, a
// variable, a systemd specifier, a cron percent, shell syntax, a tab, non-ASCII.
const std::vector<std::string> awkward_arguments = {
    "two words", "quote\"inside", "back\\slash\\",
    "$HOME",     "${HOME}",       "%h",
    "%z",        "100%",          "a;b && c | d > e",
    "'single'",  "tab\there",     "Jos\xC3\xA9 \xF0\x9F\x98\x80",
    "",
};

TEST(ScheduleDefinition, EveryAutomaticRunBacksUpOnlyWhenQuietAndDue) {
    const ScheduleSettings settings{ScheduleInterval::daily, {.daily = 7, .weekly = 4}};
    EXPECT_EQ(automatic_run_arguments(settings, google_chrome()),
              (std::vector<std::string>{"backup", "--scheduled", "--browser", "chrome",
                                        "--if-browser-closed", "--if-older-than", "23h50m",
                                        "--keep-daily", "7", "--keep-weekly", "4"}));
    EXPECT_EQ(automatic_run_arguments({ScheduleInterval::hourly, {}}, google_chrome())[6], "50m");
    EXPECT_EQ(automatic_run_arguments({ScheduleInterval::weekly, {}}, google_chrome())[6],
              "6d23h50m");
    EXPECT_EQ(automatic_run_arguments(settings, *find_browser("edge"))[3], "edge");
    for (const char* word : {"hourly", "daily", "weekly"}) {
        const auto interval = parse_interval(word);
        ASSERT_TRUE(interval) << word;
        EXPECT_EQ(interval_word(*interval), word);
    }
    EXPECT_FALSE(parse_interval("monthly"));
    EXPECT_FALSE(parse_interval("Daily"));
}

TEST(ScheduleDefinition, OnlyTheLocationVariablesThatAreSetGoAlong) {
    const auto environment = test::environment_of({{"XDG_CONFIG_HOME", "/x/config"},
                                                   {"XDG_DATA_HOME", ""},
                                                   {"LOCALAPPDATA", "/mnt/c/Local"},
                                                   {"PATH", "/bin"},
                                                   {"HOME", "/home/ann"}});
    EXPECT_EQ(
        location_environment(environment),
        (EnvironmentList{{"XDG_CONFIG_HOME", "/x/config"}, {"LOCALAPPDATA", "/mnt/c/Local"}}));
}

TEST(SystemdUnits, WordsAreQuotedAsSystemdReadsThem) {
    struct Case {
        const char* argument;
        const char* quoted;
        const char* quoted_without_expansion;
    };
    const Case cases[] = {
        {"plain", "\"plain\"", "\"plain\""},
        {"two words", "\"two words\"", "\"two words\""},
        {"", "\"\"", "\"\""},
        {"q\"x", "\"q\\\"x\"", "\"q\\\"x\""},
        {"a\\b", "\"a\\\\b\"", "\"a\\\\b\""},
        {"$HOME", "\"$$HOME\"", "\"$HOME\""},
        {"%h 100%", "\"%%h 100%%\"", "\"%%h 100%%\""},
        {"line\nbreak\t", "\"line\\x0abreak\\x09\"", "\"line\\x0abreak\\x09\""},
        {"Jos\xC3\xA9", "\"Jos\xC3\xA9\"", "\"Jos\xC3\xA9\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(systemd_quote(c.argument), c.quoted) << c.argument;
        EXPECT_EQ(systemd_quote(c.argument, false), c.quoted_without_expansion) << c.argument;
    }
}

TEST(SystemdUnits, ServiceRunsTheProgramOnceAtLowPriority) {
    const std::string unit =
        systemd_service_unit("/opt/my apps/larkspan", {"backup", "--if-older-than", "23h50m"},
                             {{"XDG_CONFIG_HOME", "/x/my config"}, {"LOCALAPPDATA", "/100%"}});
    EXPECT_TRUE(contains(unit,
                         "\n[Service]\nType=oneshot\n"
                         "ExecStart=\"/opt/my apps/larkspan\" \"backup\" "
                         "\"--if-older-than\" \"23h50m\"\n"
                         "Environment=\"XDG_CONFIG_HOME=/x/my config\"\n"
                         "Environment=\"LOCALAPPDATA=/100%%\"\n"
                         "Nice=19\nIOSchedulingClass=idle\n"))
        << unit;
    EXPECT_TRUE(contains(unit, "\nSuccessExitStatus=3\n")) << "the browser was open";
    EXPECT_FALSE(contains(unit, "[Install]")) << "only the timer is enabled";
    EXPECT_THROW(systemd_service_unit("larkspan", {}, {}), ScheduleDefinitionError);
}

TEST(SystemdUnits, TheLogOutUnitBacksUpWhenTheManagerStopsBoundedInTime) {
    const std::vector<std::string> hourly = automatic_run_arguments(
        {ScheduleInterval::daily, {.daily = 7, .free = 20ULL << 30}}, google_chrome());
    const std::vector<std::string> arguments = log_out_arguments(hourly);
    EXPECT_EQ(arguments, (std::vector<std::string>{"backup", "--scheduled", "--at-log-out",
                                                   "--browser", "chrome", "--if-browser-closed",
                                                   "--keep-daily", "7", "--keep-free", "20GB"}));
    const std::string unit =
        systemd_log_out_unit("/usr/bin/larkspan", arguments, {{"XDG_CONFIG_HOME", "/x/my config"}});
    EXPECT_TRUE(contains(unit,
                         "\n[Service]\nType=oneshot\nRemainAfterExit=yes\n"
                         "ExecStop=-\"/usr/bin/larkspan\" \"backup\" \"--scheduled\" "
                         "\"--at-log-out\" \"--browser\" \"chrome\" \"--if-browser-closed\" "
                         "\"--keep-daily\" \"7\" \"--keep-free\" \"20GB\"\n"
                         "Environment=\"XDG_CONFIG_HOME=/x/my config\"\n"
                         "TimeoutStopSec=30s\n\n[Install]\nWantedBy=default.target\n"))
        << unit;
    EXPECT_FALSE(contains(unit, "ExecStart=")) << "nothing runs at log-in";
    EXPECT_EQ(log_out_unit_of(google_chrome()), "larkspan-logout.service");
    EXPECT_EQ(log_out_unit_of(*find_browser("edge")), "larkspan-logout-edge.service");
    EXPECT_THROW(systemd_log_out_unit("larkspan", {}, {}), ScheduleDefinitionError);

    EXPECT_TRUE(is_own_log_out_unit(unit));
    EXPECT_FALSE(is_own_log_out_unit(unit + "CPUQuota=20%\n"));
    EXPECT_FALSE(is_own_log_out_unit(systemd_service_unit("/usr/bin/larkspan", arguments, {})))
        << "the hourly service is no log-out unit";
    EXPECT_FALSE(is_own_service_unit(unit));
}

TEST(SystemdUnits, TimerStartsHourlyAfterLogInAndCatchesUp) {
    const std::string unit = systemd_timer_unit();
    for (const char* line : {"\n[Timer]\n", "\nOnCalendar=hourly\n", "\nPersistent=true\n",
                             "\nOnStartupSec=5min\n", "\n[Install]\nWantedBy=timers.target\n"}) {
        EXPECT_TRUE(contains(unit, line)) << line;
    }
}

TEST(SystemdUnits, ItsOwnUnitsAreToldByTheirWholeText) {
    std::vector<std::string> arguments = {"backup", "--scheduled"};
    arguments.insert(arguments.end(), awkward_arguments.begin(), awkward_arguments.end());
    const EnvironmentList environment = {{"XDG_CONFIG_HOME", "/x/my \"config\" 100% $HOME\\"},
                                         {"XDG_DATA_HOME", "/a=b\tc"}};
    const std::string service =
        systemd_service_unit("/opt/my apps 100%/lark$pan \"1\"", arguments, environment);
    EXPECT_TRUE(is_own_service_unit(service)) << service;
    EXPECT_TRUE(is_own_service_unit(systemd_service_unit("/l", {"backup", "--scheduled"}, {})));
    EXPECT_TRUE(is_own_timer_unit(systemd_timer_unit()));

    const auto replaced = [](std::string text, const std::string& part, const std::string& by) {
        return text.replace(text.find(part), part.size(), by);
    };
    const struct {
        const char* what;
        std::string text;
    } others[] = {
        {"without its first line", service.substr(service.find('\n') + 1)},
        {"a line added", service + "CPUQuota=20%\n"},
        {"a setting changed", replaced(service, "Nice=19", "Nice=10")},
        {"an environment moved", replaced(service, "Type=oneshot\n", "") + "Type=oneshot\n"},
        {"a quoting systemd_quote never writes", replaced(service, "100%%", "100%")},
        {"another command",
         systemd_service_unit("/l", {"backup", "--if-browser-closed", "--scheduled"}, {})},
        {"without its last line break", service.substr(0, service.size() - 1)},
        {"a user's own", "[Service]\nExecStart=/usr/bin/larkspan backup --scheduled\n"},
        {"nothing", ""},
    };
    for (const auto& other : others) {
        EXPECT_FALSE(is_own_service_unit(other.text)) << other.what;
    }
    EXPECT_FALSE(is_own_timer_unit(replaced(systemd_timer_unit(), "hourly", "daily")));
    EXPECT_FALSE(is_own_timer_unit(service));
}

#ifndef _WIN32
// systemd's own reading of the units: unknown keys, bad quoting, unknown specifiers and a
// program that cannot run are all reported.
TEST(SystemdUnits, SystemdFindsNothingWrongWithThem) {
    const fs::path analyze = "/usr/bin/systemd-analyze";
    if (!fs::exists(analyze)) {
        GTEST_SKIP() << "systemd-analyze is not installed: the units are checked as data only";
    }
    const test::TempDir temp;
    // A program whose path needs quoting itself.
    const fs::path program = temp / "my apps 100%" / "lark$pan";
    test::write_file(program, "#!/bin/sh\n");
    fs::permissions(program, fs::perms::owner_all);
    const fs::path units = temp / "units";
    test::write_file(units / service_unit_name,
                     systemd_service_unit(program, awkward_arguments,
                                          {{"XDG_CONFIG_HOME", "/x/my \"config\" 100% $HOME"}}));
    test::write_file(units / timer_unit_name, systemd_timer_unit());
    test::write_file(units / log_out_unit_name,
                     systemd_log_out_unit(program, log_out_arguments(awkward_arguments),
                                          {{"XDG_CONFIG_HOME", "/x/my \"config\" 100% $HOME"}}));
    // A user manager's checks need a runtime folder; none runs here.
    const fs::path runtime = temp / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    const char* old_runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::optional<fs::path> saved =
        old_runtime ? std::optional<fs::path>(old_runtime) : std::nullopt;
    test::set_environment("XDG_RUNTIME_DIR", &runtime);
    const platform::ProgramEnd end = platform::run_program(
        analyze, {"verify", "--user", "--man=no", (units / service_unit_name).string(),
                  (units / timer_unit_name).string(), (units / log_out_unit_name).string()});
    test::set_environment("XDG_RUNTIME_DIR", saved ? &*saved : nullptr);
    EXPECT_EQ(end.exit_code, 0) << end.output;
    EXPECT_EQ(end.output, "") << "no warning either";
}
#endif

TEST(Crontab, OneHourlyLineInShellQuoting) {
    EXPECT_EQ(crontab_line("/usr/bin/larkspan", {"backup", "--keep-last", "3"},
                           {{"XDG_CONFIG_HOME", "/x/it's"}}),
              "@hourly XDG_CONFIG_HOME='/x/it'\\''s' '/usr/bin/larkspan' 'backup' '--keep-last' "
              "'3'");
    EXPECT_EQ(crontab_line("/opt/100%/larkspan", {"$HOME; rm x"}, {}),
              "@hourly '/opt/100\\%/larkspan' '$HOME; rm x'")
        << "cron reads a bare % as a line break";
    EXPECT_THROW(crontab_line("/usr/bin/larkspan", {"a\nb"}, {}), ScheduleDefinitionError);
    EXPECT_THROW(crontab_line("larkspan", {}, {}), ScheduleDefinitionError);
}

// The element's text in `xml`, the first of that name.
std::string element(const std::string& xml, const std::string& name) {
    const std::string open = "<" + name + ">";
    const auto start = xml.find(open);
    const auto end = xml.find("</" + name + ">", start);
    if (start == std::string::npos || end == std::string::npos) {
        return "(missing)";
    }
    return xml.substr(start + open.size(), end - start - open.size());
}

TEST(TaskXml, RunsOnlyForTheLoggedOnUserWithoutRaisedRights) {
    const std::string sid = "S-1-5-21-1-2-3-1001";
    const std::string xml = task_xml("C:\\Users\\ann\\Larkspan\\larkspan.exe", {"backup"}, sid);
    EXPECT_TRUE(xml.starts_with("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<Task "));
    const std::string principal = element(xml, "Principals");
    EXPECT_EQ(element(principal, "UserId"), sid);
    EXPECT_EQ(element(principal, "LogonType"), "InteractiveToken") << "only while logged on";
    EXPECT_EQ(element(principal, "RunLevel"), "LeastPrivilege");
    const std::string logon = element(xml, "LogonTrigger");
    EXPECT_EQ(element(logon, "UserId"), sid) << "this user's log-on only: no rights needed";
    EXPECT_EQ(element(logon, "Enabled"), "true");
    const std::string hourly = element(xml, "TimeTrigger");
    EXPECT_EQ(element(hourly, "Interval"), "PT1H");
    EXPECT_EQ(element(hourly, "Duration"), "(missing)") << "repeats for ever";
    const std::string locked = element(xml, "SessionStateChangeTrigger");
    EXPECT_EQ(element(locked, "UserId"), sid) << "this user's own session";
    EXPECT_EQ(element(locked, "StateChange"), "SessionLock")
        << "the nearest to a log-off a user's own task is started at";
    const std::string settings = element(xml, "Settings");
    EXPECT_EQ(element(settings, "StartWhenAvailable"), "true");
    EXPECT_EQ(element(settings, "DisallowStartIfOnBatteries"), "false");
    EXPECT_EQ(element(settings, "StopIfGoingOnBatteries"), "false");
    EXPECT_EQ(element(settings, "MultipleInstancesPolicy"), "IgnoreNew");
    EXPECT_EQ(element(settings, "Enabled"), "true");
    EXPECT_EQ(element(xml, "Command"), "C:\\Users\\ann\\Larkspan\\larkspan.exe");
    EXPECT_EQ(element(xml, "WorkingDirectory"), "C:\\Users\\ann\\Larkspan");
    EXPECT_EQ(task_name("ann", google_chrome()), "Larkspan automatic backup - ann");
}

std::string xml_unescaped(std::string text) {
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, character] : entities) {
        for (auto at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
            text.replace(at, std::string(entity).size(), character);
        }
    }
    return text;
}

TEST(TaskXml, PathsAndArgumentsAreEscapedAndComeBackWhole) {
    const fs::path program = u8"C:\\Users\\O'Brien & <Jos\u00e9>\\larkspan.exe";
    const std::string xml = task_xml(program, awkward_arguments, "S-1-5-21-1");
    EXPECT_EQ(element(xml, "Command"),
              "C:\\Users\\O&apos;Brien &amp; &lt;Jos\xC3\xA9&gt;\\larkspan.exe");
    const std::string arguments = xml_unescaped(element(xml, "Arguments"));
    EXPECT_FALSE(contains(element(xml, "Arguments"), "\"")) << "quotes are entities";
#ifdef _WIN32
    // The program's own parser splits the command line back into the same arguments.
    const std::wstring line =
        L"larkspan.exe " + fs::path(std::u8string(arguments.begin(), arguments.end())).wstring();
    int count = 0;
    wchar_t** split = CommandLineToArgvW(line.c_str(), &count);
    ASSERT_NE(split, nullptr);
    std::vector<std::string> back;
    for (int i = 1; i < count; ++i) {
        const std::u8string word = fs::path(split[i]).u8string();
        back.emplace_back(word.begin(), word.end());
    }
    LocalFree(split);
    EXPECT_EQ(back, awkward_arguments);
#else
    EXPECT_EQ(
        arguments,
        "\"two words\" \"quote\\\"inside\" back\\slash\\ $HOME ${HOME} %h %z 100% \"a;b && c | d "
        "> e\" 'single' \"tab\there\" \"Jos\xC3\xA9 \xF0\x9F\x98\x80\" \"\"");
#endif
}

TEST(ScheduleDefinition, AProgramPathThatIsNotTextIsNeverScheduled) {
    // Written as near as text can show it, it would start no program.
#ifdef _WIN32
    const std::filesystem::path odd =
        std::wstring{L'C', L':', L'\\', wchar_t(0xD800)} + std::wstring(L"\\larkspan.exe");
    EXPECT_THROW(task_xml(odd, {"backup"}, "S-1"), ScheduleDefinitionError);
#else
    const std::filesystem::path odd = "/opt/\xff/larkspan";
    EXPECT_THROW(systemd_service_unit(odd, {"backup"}, {}), ScheduleDefinitionError);
    EXPECT_THROW(crontab_line(odd, {"backup"}, {}), ScheduleDefinitionError);
#endif
}

TEST(TaskXml, XmlCannotCarryControlCharacters) {
    EXPECT_EQ(xml_escaped("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&apos;f");
    EXPECT_THROW(task_xml("C:\\larkspan.exe", {std::string("a\x01") + "b"}, "S-1"),
                 ScheduleDefinitionError);
}

}  // namespace
}  // namespace larkspan
