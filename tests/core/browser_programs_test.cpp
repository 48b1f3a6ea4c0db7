// A browser found here as the platform layer ends and starts it: which running programs are
// its, and what starts it again after it was ended.
#include "core/browser_programs.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/fake_environment.h"

namespace larkspan {
namespace {

namespace fs = std::filesystem;
using test::environment_of;

const BrowserKind& kind(const char* id) {
    return *find_browser(id);
}

FoundBrowser found(const char* id, InstallKind install = InstallKind::native,
                   std::string_view package = {}) {
    return {&kind(id), install, package, "/data"};
}

TEST(BrowserIdentity, EachBrowserOwnsOnlyItsOwnProgramsProcesses) {
    struct Case {
        const char* what;
        FoundBrowser browser;
        SystemRules rules;
        std::string image;
        std::string flatpak_app;
        bool owns;
    };
    const std::string programs = "C:\\Program Files\\";
    const std::string local = "C:\\Users\\Ann\\AppData\\Local\\";
    const Case cases[] = {
        {"Chrome's", found("chrome"), SystemRules::windows,
         programs + "Google\\Chrome\\Application\\chrome.exe", "", true},
        {"Chrome Beta's, the same name", found("chrome"), SystemRules::windows,
         programs + "Google\\Chrome Beta\\Application\\chrome.exe", "", false},
        {"Chrome Beta's own", found("chrome-beta"), SystemRules::windows,
         programs + "Google\\Chrome Beta\\Application\\chrome.exe", "", true},
        {"Chromium's, the same name", found("chrome"), SystemRules::windows,
         local + "Chromium\\Application\\chrome.exe", "", false},
        {"Edge's", found("edge"), SystemRules::windows,
         "C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe", "", true},
        {"Edge's WebView2", found("edge"), SystemRules::windows,
         "C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\120.0\\msedgewebview2.exe",
         "", false},
        {"Chrome, native", found("chrome"), SystemRules::linux, "/opt/google/chrome/chrome", "",
         true},
        {"Chrome, replaced by an update", found("chrome"), SystemRules::linux,
         "/opt/google/chrome/chrome (deleted)", "", true},
        {"Chrome's Flatpak, not the native one's", found("chrome"), SystemRules::linux,
         "/app/extra/chrome", "com.google.Chrome", false},
        {"Chrome's Flatpak, its own", found("chrome", InstallKind::flatpak, "com.google.Chrome"),
         SystemRules::linux, "/app/extra/chrome", "com.google.Chrome", true},
        {"Chrome Beta's", found("chrome"), SystemRules::linux, "/opt/google/chrome-beta/chrome", "",
         false},
        {"Chromium, Debian's", found("chromium"), SystemRules::linux, "/usr/lib/chromium/chromium",
         "", true},
        {"Chromium, Fedora's", found("chromium"), SystemRules::linux,
         "/usr/lib64/chromium-browser/chromium-browser", "", true},
        {"a program of that name elsewhere", found("chromium"), SystemRules::linux,
         "/home/ann/chromium/chromium", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::BrowserIdentity identity = identity_of(c.browser, c.rules);
        EXPECT_EQ(identity.owns({fs::path(c.image), c.flatpak_app}), c.owns);
    }
    EXPECT_EQ(identity_of(found("edge"), SystemRules::windows).program_names,
              std::vector<std::string>{"msedge.exe"});
    EXPECT_EQ(identity_of(found("chromium"), SystemRules::linux).program_names,
              (std::vector<std::string>{"chromium", "chromium-browser", "chrome"}));
}

TEST(BrowserIdentity, AGivenDataFoldersBrowserIsItsProgramRunFromNoInstall) {
    FoundBrowser portable = found("chrome");
    portable.given_folder = true;
    const auto windows = identity_of(portable, SystemRules::windows);
    EXPECT_TRUE(windows.owns({"D:\\GoogleChromePortable\\App\\Chrome-bin\\chrome.exe", ""}));
    EXPECT_FALSE(windows.owns({"C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe", ""}))
        << "the installed Chrome runs its own profile";
    EXPECT_FALSE(windows.owns({"D:\\Portable\\Chromium\\Application\\chrome.exe", ""}))
        << "nor another browser's install";
    const auto linux = identity_of(portable, SystemRules::linux);
    EXPECT_TRUE(linux.owns({"/home/ann/chrome-linux64/chrome", ""}));
    EXPECT_FALSE(linux.owns({"/opt/google/chrome/chrome", ""}));
}

platform::MainProcess main_process(std::string image, std::vector<std::string> arguments,
                                   std::string flatpak_app = {}) {
    platform::MainProcess main;
    main.image = {fs::path(image), std::move(flatpak_app)};
    main.launch.program = image;
    main.launch.arguments = std::move(arguments);
    main.launch.name = image;
    main.launch.working_folder = "/home/ann";
    main.launch.environment = std::vector<std::string>{"HOME=/home/ann", "CHROME_WRAPPER=x"};
    return main;
}

std::vector<std::string> words(const platform::Launch& launch) {
    std::vector<std::string> all{launch.program.generic_string()};
    all.insert(all.end(), launch.arguments.begin(), launch.arguments.end());
    return all;
}

TEST(ReopenLaunches, EachMainProcessAsItRanWithItsLastSession) {
    const std::set<std::string> files = {"/usr/bin/flatpak", "/snap/bin/chromium",
                                         "/usr/bin/google-chrome-stable"};
    const PathTest is_file = [&files](const fs::path& path) {
        return files.contains(path.generic_string());
    };
    const auto environment = environment_of({{"HOME", "/home/ann"}});
    struct Case {
        const char* what;
        FoundBrowser browser;
        platform::BrowserEnd ended;
        std::vector<std::vector<std::string>> launches;
    };
    const auto ran = [](std::vector<platform::MainProcess> mains) {
        return platform::BrowserEnd{true, false, std::move(mains)};
    };
    FoundBrowser portable = found("chrome");
    portable.given_folder = true;
    const auto chrome = main_process("/opt/google/chrome/chrome",
                                     {"https://example.org/", "--no-sandbox", "--", "--a b"});
    const Case cases[] = {
        {"nothing ran", found("chrome"), {}, {}},
        {"its switches, the pages it opened left to the session",
         found("chrome"),
         ran({chrome}),
         {{"/opt/google/chrome/chrome", "--restore-last-session", "--no-sandbox"}}},
        {"the switch once",
         found("chrome"),
         ran({main_process("/opt/google/chrome/chrome", {"--x", "--restore-last-session"})}),
         {{"/opt/google/chrome/chrome", "--x", "--restore-last-session"}}},
        {"two alike, started once",
         found("chrome"),
         ran({chrome, chrome}),
         {{"/opt/google/chrome/chrome", "--restore-last-session", "--no-sandbox"}}},
        {"a Flatpak's by its launcher",
         found("chromium", InstallKind::flatpak, "org.chromium.Chromium"),
         ran({main_process("/app/chromium/chrome", {"--x"}, "org.chromium.Chromium")}),
         {{"/usr/bin/flatpak", "run", "org.chromium.Chromium", "--restore-last-session"}}},
        {"a snap's by its launcher",
         found("chromium", InstallKind::snap, "chromium"),
         ran({main_process("/snap/chromium/2786/usr/lib/chromium-browser/chrome", {"--x"})}),
         {{"/snap/bin/chromium", "--restore-last-session"}}},
        {"no main process read: the launcher",
         found("chrome"),
         ran({}),
         {{"/usr/bin/google-chrome-stable", "--restore-last-session"}}},
        {"no main process read of a portable browser: nothing, not the installed one",
         portable,
         ran({}),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto launches =
            reopen_launches(c.ended, c.browser, SystemRules::linux, environment, is_file);
        std::vector<std::vector<std::string>> said;
        for (const auto& launch : launches) {
            said.push_back(words(launch));
        }
        EXPECT_EQ(said, c.launches);
    }
    // As it ran: its name, working folder and environment too.
    const auto launches =
        reopen_launches(ran({chrome}), found("chrome"), SystemRules::linux, environment, is_file);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].name, chrome.launch.name);
    EXPECT_EQ(launches[0].working_folder, chrome.launch.working_folder);
    EXPECT_EQ(launches[0].environment, chrome.launch.environment);
}

}  // namespace
}  // namespace larkspan
