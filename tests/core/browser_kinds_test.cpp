#include "core/browser_kinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "store/text/path_text.h"
#include "support/fake_environment.h"

// The browsers' table and what is read from it: the places of each browser under the rules
// of both systems (whichever system runs the tests), the browsers found, the programs that
// are theirs, what starts them again, and the caches a backup leaves out.
namespace larkspan {
namespace {

namespace fs = std::filesystem;
using test::environment_of;
using test::Variables;

std::string text(const fs::path& path) {
    return store::utf8(path);
}

// A disk holding exactly these paths.
PathTest paths_at(std::set<std::string> paths) {
    return [paths = std::move(paths)](const fs::path& path) { return paths.contains(text(path)); };
}

const char* kind_name(InstallKind kind) {
    switch (kind) {
        case InstallKind::native:
            return "native";
        case InstallKind::flatpak:
            return "flatpak";
        case InstallKind::snap:
            return "snap";
    }
    return "?";
}

std::vector<std::string> ids(const std::vector<FoundBrowser>& found) {
    std::vector<std::string> result;
    for (const FoundBrowser& browser : found) {
        result.push_back(std::string(browser.browser->id) + " " + kind_name(browser.install) + " " +
                         text(browser.data_folder));
    }
    return result;
}

std::vector<std::string> folders(const std::vector<DataPlace>& places) {
    std::vector<std::string> result;
    for (const DataPlace& place : places) {
        result.push_back(text(place.folder));
    }
    return result;
}

const BrowserKind& browser(std::string_view id) {
    const BrowserKind* found = find_browser(id);
    EXPECT_NE(found, nullptr) << id;
    return found ? *found : browser_kinds().front();
}

TEST(BrowserKinds, EachBrowserHasItsFixedIdAndBackupWord) {
    // The ids are typed on command lines and the words name existing backups: neither may
    // ever change. Google Chrome keeps the word its backups always had.
    const std::vector<std::pair<std::string, std::string>> fixed = {
        {"chrome", "Chrome"},         {"chrome-beta", "Chrome-Beta"},
        {"chrome-dev", "Chrome-Dev"}, {"chrome-canary", "Chrome-Canary"},
        {"chromium", "Chromium"},     {"edge", "Edge"},
        {"edge-beta", "Edge-Beta"},   {"edge-dev", "Edge-Dev"},
        {"brave", "Brave"},           {"vivaldi", "Vivaldi"},
    };
    std::vector<std::pair<std::string, std::string>> table;
    std::set<std::string_view> names;
    std::set<std::string_view> short_names;
    for (const BrowserKind& kind : browser_kinds()) {
        table.emplace_back(kind.id, kind.backup_word);
        EXPECT_EQ(find_browser(kind.id), &kind);
        EXPECT_TRUE(names.insert(kind.name).second) << kind.name;
        EXPECT_TRUE(short_names.insert(kind.short_name).second) << kind.short_name;
        EXPECT_EQ(backup_folder_name(kind), std::string(kind.backup_word) + "_Backups");
        for (const LinuxInstall& install : kind.linux_installs) {
            EXPECT_EQ(install.launcher.empty(), install.kind != InstallKind::native) << kind.id;
            EXPECT_EQ(install.package.empty(), install.kind == InstallKind::native) << kind.id;
        }
        EXPECT_FALSE(kind.linux_installs.empty()) << kind.id;
    }
    EXPECT_EQ(table, fixed);
    EXPECT_EQ(backup_folder_name(browser("chrome")), "Chrome_Backups");
    EXPECT_EQ(browser("chrome").name, "Google Chrome");
    for (const char* unknown : {"", "Chrome", "firefox", "chrome "}) {
        EXPECT_EQ(find_browser(unknown), nullptr) << unknown;
    }
    // Linux shows a process's name cut to 15 bytes.
    EXPECT_EQ(process_name("chromium-browser"), "chromium-browse");
    EXPECT_EQ(process_name("vivaldi-bin"), "vivaldi-bin");
}

TEST(BrowserKinds, EveryBrowserHasItsPlacesOnBothSystems) {
    struct Case {
        const char* id;
        std::string windows;             // below %LOCALAPPDATA%
        std::vector<std::string> linux;  // below HOME, in the order they are looked in
    };
    const Case cases[] = {
        {"chrome",
         "Google\\Chrome\\User Data",
         {".config/google-chrome", ".var/app/com.google.Chrome/config/google-chrome"}},
        {"chrome-beta", "Google\\Chrome Beta\\User Data", {".config/google-chrome-beta"}},
        {"chrome-dev", "Google\\Chrome Dev\\User Data", {".config/google-chrome-unstable"}},
        {"chrome-canary", "Google\\Chrome SxS\\User Data", {".config/google-chrome-canary"}},
        {"chromium",
         "Chromium\\User Data",
         {".config/chromium", ".var/app/org.chromium.Chromium/config/chromium",
          "snap/chromium/common/chromium"}},
        {"edge", "Microsoft\\Edge\\User Data", {".config/microsoft-edge"}},
        {"edge-beta",
         "Microsoft\\Edge Beta\\User Data",
         {".config/microsoft-edge-beta", ".var/app/com.microsoft.Edge/config/microsoft-edge-beta"}},
        {"edge-dev", "Microsoft\\Edge Dev\\User Data", {".config/microsoft-edge-dev"}},
        {"brave",
         "BraveSoftware\\Brave-Browser\\User Data",
         {".config/BraveSoftware/Brave-Browser",
          ".var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser"}},
        {"vivaldi",
         "Vivaldi\\User Data",
         {".config/vivaldi", ".var/app/com.vivaldi.Vivaldi/config/vivaldi"}},
    };
    ASSERT_EQ(std::size(cases), browser_kinds().size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const BrowserKind& kind = browser(c.id);
        // A trailing separator on the variable is no second one in the place.
        for (const char* local :
             {"C:\\Users\\Ann\\AppData\\Local", "C:\\Users\\Ann\\AppData\\Local\\"}) {
            EXPECT_EQ(folders(data_places(kind, SystemRules::windows,
                                          environment_of({{"LOCALAPPDATA", local}}))),
                      std::vector<std::string>{"C:\\Users\\Ann\\AppData\\Local\\" + c.windows});
        }
        std::vector<std::string> linux;
        for (const std::string& place : c.linux) {
            linux.push_back("/home/ann/" + place);
        }
        EXPECT_EQ(
            folders(data_places(kind, SystemRules::linux, environment_of({{"HOME", "/home/ann"}}))),
            linux);
    }
}

TEST(BrowserKinds, PlacesFollowTheVariablesThatMoveThem) {
    struct Case {
        const char* what;
        const char* id;
        SystemRules rules;
        Variables variables;  // those not named are unset
        std::vector<std::string> places;
    };
    const fs::path home = "/home/ann";
    const Case cases[] = {
        {"no LOCALAPPDATA: no place on Windows", "chrome", SystemRules::windows, {}, {}},
        {"an empty LOCALAPPDATA is none",
         "chrome",
         SystemRules::windows,
         {{"LOCALAPPDATA", ""}},
         {}},
        {"XDG_CONFIG_HOME moves the native place only",
         "chromium",
         SystemRules::linux,
         {{"HOME", home}, {"XDG_CONFIG_HOME", "/xdg/config"}},
         {"/xdg/config/chromium", "/home/ann/.var/app/org.chromium.Chromium/config/chromium",
          "/home/ann/snap/chromium/common/chromium"}},
        {"an empty XDG_CONFIG_HOME is ignored",
         "edge",
         SystemRules::linux,
         {{"HOME", home}, {"XDG_CONFIG_HOME", ""}},
         {"/home/ann/.config/microsoft-edge"}},
        {"a relative XDG_CONFIG_HOME is ignored",
         "edge",
         SystemRules::linux,
         {{"HOME", home}, {"XDG_CONFIG_HOME", "xdg/config"}},
         {"/home/ann/.config/microsoft-edge"}},
        {"CHROME_CONFIG_HOME comes before XDG_CONFIG_HOME for Chrome",
         "chrome-beta",
         SystemRules::linux,
         {{"HOME", home},
          {"XDG_CONFIG_HOME", "/xdg/config"},
          {"CHROME_CONFIG_HOME", "/srv/chrome"}},
         {"/srv/chrome/google-chrome-beta"}},
        {"and is taken as written",
         "chromium",
         SystemRules::linux,
         {{"HOME", home}, {"CHROME_CONFIG_HOME", "session/chrome"}},
         {"session/chrome/chromium", "/home/ann/.var/app/org.chromium.Chromium/config/chromium",
          "/home/ann/snap/chromium/common/chromium"}},
        {"an empty CHROME_CONFIG_HOME is ignored",
         "chrome-dev",
         SystemRules::linux,
         {{"HOME", home}, {"CHROME_CONFIG_HOME", ""}},
         {"/home/ann/.config/google-chrome-unstable"}},
        {"Brave does not read CHROME_CONFIG_HOME",
         "brave",
         SystemRules::linux,
         {{"HOME", home}, {"CHROME_CONFIG_HOME", "/srv/chrome"}},
         {"/home/ann/.config/BraveSoftware/Brave-Browser",
          "/home/ann/.var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser"}},
        {"without a home the places are relative",
         "vivaldi",
         SystemRules::linux,
         {},
         {".config/vivaldi", ".var/app/com.vivaldi.Vivaldi/config/vivaldi"}},
        {"LOCALAPPDATA means nothing to Linux",
         "edge-dev",
         SystemRules::linux,
         {{"HOME", home}, {"LOCALAPPDATA", "/mnt/c/Users/ann/AppData/Local"}},
         {"/home/ann/.config/microsoft-edge-dev"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(folders(data_places(browser(c.id), c.rules, environment_of(c.variables))),
                  c.places)
            << c.what;
    }
}

TEST(BrowserKinds, BrowsersFoundAreThoseWithADataFolderAtTheirFirstPlace) {
    struct Case {
        const char* what;
        SystemRules rules;
        Variables variables;
        PathTest is_folder;
        std::vector<std::string> found;
    };
    const Variables linux_home = {{"HOME", "/home/ann"}};
    const Variables windows_home = {{"LOCALAPPDATA", "C:\\Users\\ann\\AppData\\Local"}};
    const Case cases[] = {
        {"none", SystemRules::linux, linux_home, paths_at({"/home/ann/.config"}), {}},
        {"one",
         SystemRules::linux,
         linux_home,
         paths_at({"/home/ann/.config/BraveSoftware/Brave-Browser"}),
         {"brave native /home/ann/.config/BraveSoftware/Brave-Browser"}},
        {"several, in the table's order",
         SystemRules::linux,
         linux_home,
         paths_at({"/home/ann/.config/vivaldi", "/home/ann/.config/microsoft-edge",
                   "/home/ann/.config/google-chrome-beta"}),
         {"chrome-beta native /home/ann/.config/google-chrome-beta",
          "edge native /home/ann/.config/microsoft-edge",
          "vivaldi native /home/ann/.config/vivaldi"}},
        {"the native place before the snap",
         SystemRules::linux,
         linux_home,
         paths_at({"/home/ann/snap/chromium/common/chromium", "/home/ann/.config/chromium"}),
         {"chromium native /home/ann/.config/chromium"}},
        {"the Flatpak before the snap",
         SystemRules::linux,
         linux_home,
         paths_at({"/home/ann/snap/chromium/common/chromium",
                   "/home/ann/.var/app/org.chromium.Chromium/config/chromium"}),
         {"chromium flatpak /home/ann/.var/app/org.chromium.Chromium/config/chromium"}},
        {"only the snap",
         SystemRules::linux,
         linux_home,
         paths_at({"/home/ann/snap/chromium/common/chromium"}),
         {"chromium snap /home/ann/snap/chromium/common/chromium"}},
        {"a place only where a browser looks",
         SystemRules::linux,
         {{"HOME", "/home/ann"}, {"CHROME_CONFIG_HOME", "/srv/chrome"}},
         paths_at({"/home/ann/.config/google-chrome", "/srv/chrome/BraveSoftware/Brave-Browser"}),
         {}},
        {"Windows: several",
         SystemRules::windows,
         windows_home,
         paths_at({"C:\\Users\\ann\\AppData\\Local\\Vivaldi\\User Data",
                   "C:\\Users\\ann\\AppData\\Local\\Google\\Chrome SxS\\User Data",
                   "C:\\Users\\ann\\AppData\\Local\\Google\\Chrome"}),
         {"chrome-canary native C:\\Users\\ann\\AppData\\Local\\Google\\Chrome SxS\\User Data",
          "vivaldi native C:\\Users\\ann\\AppData\\Local\\Vivaldi\\User Data"}},
        {"Windows without LOCALAPPDATA: none, whatever is on the disk",
         SystemRules::windows,
         {},
         [](const fs::path&) { return true; },
         {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ids(browsers_found(c.rules, environment_of(c.variables), c.is_folder)), c.found)
            << c.what;
    }
    const auto flatpak = browsers_found(
        SystemRules::linux, environment_of(linux_home),
        paths_at({"/home/ann/.var/app/com.microsoft.Edge/config/microsoft-edge-beta"}));
    ASSERT_EQ(flatpak.size(), 1u);
    EXPECT_EQ(flatpak.front().package, "com.microsoft.Edge");
}

TEST(BrowserKinds, RunningProgramsAreToldApartByTheirFolder) {
    struct Case {
        SystemRules rules;
        const char* image;
        const char* flatpak_app;
        const char* owner;  // "<id> <install>", or empty for none
    };
    const Case cases[] = {
        // Channels that share an image name run it from their own folders, below any root.
        {SystemRules::windows, "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe", "",
         "chrome native"},
        {SystemRules::windows,
         "C:\\Program Files (x86)\\Google\\Chrome Beta\\Application\\chrome.exe", "",
         "chrome-beta native"},
        {SystemRules::windows, "C:\\Program Files\\Google\\Chrome Dev\\Application\\chrome.exe", "",
         "chrome-dev native"},
        {SystemRules::windows,
         "C:\\Users\\ann\\AppData\\Local\\Google\\Chrome SxS\\Application\\chrome.exe", "",
         "chrome-canary native"},
        {SystemRules::windows, "C:\\Users\\ann\\AppData\\Local\\Chromium\\Application\\chrome.exe",
         "", "chromium native"},
        {SystemRules::windows, "D:\\PROGRAMS\\GOOGLE\\CHROME\\APPLICATION\\CHROME.EXE", "",
         "chrome native"},
        {SystemRules::windows, "C:/Program Files/Microsoft/Edge Beta/Application/msedge.exe", "",
         "edge-beta native"},
        {SystemRules::windows,
         "C:\\Program Files\\BraveSoftware\\Brave-Browser\\Application\\brave.exe", "",
         "brave native"},
        {SystemRules::windows, "C:\\Users\\ann\\AppData\\Local\\Vivaldi\\Application\\vivaldi.exe",
         "", "vivaldi native"},
        // A Chrome that is no install of one: a test browser unpacked by hand.
        {SystemRules::windows, "C:\\Users\\ann\\Downloads\\chrome-win64\\chrome.exe", "", ""},
        {SystemRules::windows, "C:\\Program Files\\Google\\Chrome\\Application\\msedge.exe", "",
         ""},
        {SystemRules::windows, "chrome.exe", "", ""},
        {SystemRules::windows,
         "C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\120.0.2210.91\\"
         "msedgewebview2.exe",
         "", ""},
        {SystemRules::windows,
         "C:\\Program Files\\Microsoft\\Edge\\Application\\msedgewebview2.exe", "", ""},
        // Linux: the exact folder; the Flatpak sandbox and the snap revision count.
        {SystemRules::linux, "/opt/google/chrome/chrome", "", "chrome native"},
        {SystemRules::linux, "/opt/google/chrome-beta/chrome", "", "chrome-beta native"},
        {SystemRules::linux, "/opt/google/chrome-unstable/chrome", "", "chrome-dev native"},
        {SystemRules::linux, "/opt/google/chrome/chrome (deleted)", "", "chrome native"},
        {SystemRules::linux, "/opt/google/chrome/google-chrome", "", ""},
        {SystemRules::linux, "/usr/lib/chromium/chromium", "", "chromium native"},
        {SystemRules::linux, "/usr/lib64/chromium-browser/chromium-browser", "", "chromium native"},
        {SystemRules::linux, "/app/extra/chrome", "com.google.Chrome", "chrome flatpak"},
        {SystemRules::linux, "/app/extra/chrome", "", ""},
        {SystemRules::linux, "/opt/google/chrome/chrome", "com.example.Other", ""},
        {SystemRules::linux, "/app/extra/chrome", "com.example.Other", ""},
        {SystemRules::linux, "/app/extra/msedge", "com.microsoft.Edge", "edge-beta flatpak"},
        {SystemRules::linux, "/app/chromium/chrome", "org.chromium.Chromium", "chromium flatpak"},
        {SystemRules::linux, "/snap/chromium/2890/usr/lib/chromium-browser/chrome", "",
         "chromium snap"},
        {SystemRules::linux, "/snap/chromium//usr/lib/chromium-browser/chrome", "", ""},
        {SystemRules::linux, "/snap/other/1/usr/lib/chromium-browser/chrome", "", ""},
        {SystemRules::linux, "/opt/microsoft/msedge-dev/msedge", "", "edge-dev native"},
        {SystemRules::linux, "/opt/brave.com/brave/brave", "", "brave native"},
        {SystemRules::linux, "/opt/vivaldi/vivaldi-bin", "", "vivaldi native"},
        {SystemRules::linux, "/app/vivaldi/vivaldi", "com.vivaldi.Vivaldi", "vivaldi flatpak"},
        {SystemRules::linux, "/OPT/GOOGLE/CHROME/CHROME", "", ""},
        {SystemRules::linux, "/opt/google/chrome/Chrome", "", ""},
        {SystemRules::linux, "/opt/google/chrome\\chrome", "", ""},
    };
    for (const Case& c : cases) {
        const auto owner = process_owner(c.rules, c.image, c.flatpak_app);
        const std::string said =
            owner ? std::string(owner->browser->id) + " " + kind_name(owner->install) : "";
        EXPECT_EQ(said, c.owner) << c.image << " in '" << c.flatpak_app << "'";
    }
    EXPECT_EQ(process_owner(SystemRules::linux, "/app/brave/brave", "com.brave.Browser")->package,
              "com.brave.Browser");
}

TEST(BrowserKinds, LaunchCommandStartsTheInstallFoundWithItsLastSession) {
    struct Case {
        const char* what;
        const char* id;
        SystemRules rules;
        InstallKind install;
        const char* package;
        std::set<std::string> files;
        std::vector<std::string> command;  // the program, then its arguments; empty for none
    };
    const std::string restore(restore_last_session_switch);
    const Case cases[] = {
        {"Windows: the install below the first root that has it",
         "chrome-beta",
         SystemRules::windows,
         InstallKind::native,
         "",
         {"C:\\Program Files (x86)\\Google\\Chrome Beta\\Application\\chrome.exe",
          "C:\\Users\\ann\\AppData\\Local\\Google\\Chrome\\Application\\chrome.exe"},
         {"C:\\Program Files (x86)\\Google\\Chrome Beta\\Application\\chrome.exe", restore}},
        {"Windows: the user's own install first",
         "edge",
         SystemRules::windows,
         InstallKind::native,
         "",
         {"C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe",
          "C:\\Users\\ann\\AppData\\Local\\Microsoft\\Edge\\Application\\msedge.exe"},
         {"C:\\Users\\ann\\AppData\\Local\\Microsoft\\Edge\\Application\\msedge.exe", restore}},
        {"Windows: none installed",
         "vivaldi",
         SystemRules::windows,
         InstallKind::native,
         "",
         {},
         {}},
        {"Linux: the channel's own launcher",
         "chrome-dev",
         SystemRules::linux,
         InstallKind::native,
         "",
         {"/usr/bin/google-chrome-stable", "/usr/bin/google-chrome-unstable"},
         {"/usr/bin/google-chrome-unstable", restore}},
        {"Linux: the launcher of whichever package is there",
         "chromium",
         SystemRules::linux,
         InstallKind::native,
         "",
         {"/usr/bin/chromium-browser"},
         {"/usr/bin/chromium-browser", restore}},
        {"Linux: none there", "brave", SystemRules::linux, InstallKind::native, "", {}, {}},
        {"a Flatpak",
         "brave",
         SystemRules::linux,
         InstallKind::flatpak,
         "com.brave.Browser",
         {"/usr/bin/flatpak", "/usr/bin/brave-browser-stable"},
         {"/usr/bin/flatpak", "run", "com.brave.Browser", restore}},
        {"a Flatpak without flatpak",
         "brave",
         SystemRules::linux,
         InstallKind::flatpak,
         "com.brave.Browser",
         {"/usr/bin/brave-browser-stable"},
         {}},
        {"a snap",
         "chromium",
         SystemRules::linux,
         InstallKind::snap,
         "chromium",
         {"/usr/bin/chromium", "/snap/bin/chromium"},
         {"/snap/bin/chromium", restore}},
    };
    const auto environment = environment_of({{"LOCALAPPDATA", "C:\\Users\\ann\\AppData\\Local"},
                                             {"PROGRAMFILES", "C:\\Program Files"},
                                             {"PROGRAMFILES(X86)", "C:\\Program Files (x86)"}});
    for (const Case& c : cases) {
        const FoundBrowser found{&browser(c.id), c.install, c.package, "unused"};
        const auto command = launch_command(found, c.rules, environment, paths_at(c.files));
        std::vector<std::string> said;
        if (command) {
            said.push_back(text(command->program));
            said.insert(said.end(), command->arguments.begin(), command->arguments.end());
        }
        EXPECT_EQ(said, c.command) << c.what;
    }
}

TEST(CacheFolders, LeavesOutTheCachesByExactPlaceOnly) {
    struct Case {
        const char* rel_path;  // names joined by '/'
        bool left_out;
    };
    constexpr bool on_windows = this_system_rules == SystemRules::windows;
    const Case cases[] = {
        {"", false},
        {"Default", false},
        {"Default/Cache", true},
        {"Default/Cache/Cache_Data", true},
        {"Default/Code Cache", true},
        {"Default/Code Cache/js", true},
        {"Default/GPUCache", true},
        {"Default/DawnCache", true},
        {"Default/DawnWebGPUCache", true},
        {"Default/DawnGraphiteCache", true},
        {"Default/Media Cache", true},
        {"Profile 1/Cache", true},
        {"Profile 27/GPUCache", true},
        {"Guest Profile/Code Cache", true},
        {"System Profile/GPUCache", true},
        {"Work/Cache", true},  // a profile Local State names
        {"ShaderCache", true},
        {"GrShaderCache", true},
        {"GraphiteDawnCache", true},
        {"GPUPersistentCache", true},
        {"GPUPersistentCache/GPUCache", true},
        {"component_crx_cache", true},
        {"extensions_crx_cache", true},
        // Site data stays, service workers' scripts with it.
        {"Default/Service Worker", false},
        {"Default/Service Worker/CacheStorage", false},
        {"Default/Service Worker/ScriptCache", false},
        {"Default/IndexedDB", false},
        {"Default/Local Storage", false},
        // Decoys: a cache's name elsewhere than its place.
        {"Default/Extensions/abcdefghijklmnopabcdefghijklmnop/1.0_0/Cache", false},
        {"Default/cache.js", false},
        {"Default/Caches", false},
        {"Default/ShaderCache", false},
        {"Safe Browsing/Cache", false},
        {"Cache", false},
        {"Profile/Cache", false},
        {"Profile 0/Cache", false},
        {"Profile 01/Cache", false},
        {"Profile 1a/Cache", false},
        {"Other/Cache", false},  // named by no one
        {"Default/", false},
        {"default/cache", on_windows},  // Windows's names are the same whatever the case
        {"shadercache", on_windows},
    };
    const CacheFolders caches({"Work", "", "Default/Cache", "Profile 1/Other"});
    for (const Case& c : cases) {
        std::string rel = c.rel_path;
        std::replace(rel.begin(), rel.end(), '/', static_cast<char>(fs::path::preferred_separator));
        EXPECT_EQ(caches.left_out(fs::path(rel).native()), c.left_out) << c.rel_path;
    }
    // Only the caller's list makes a profile of a folder the browser names otherwise.
    const store::PathText work = fs::path("Work/Cache").make_preferred().native();
    EXPECT_FALSE(CacheFolders().left_out(work));
}

}  // namespace
}  // namespace larkspan
