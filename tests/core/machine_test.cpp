// The browsers found here, the one a command or the window works on, and the window's
// choices remembered from one start to the next.
#include "core/machine.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <variant>
#include <vector>

#include "core/settings.h"
#include "store/fs/native_file_system.h"
#include "store/text/path_text.h"
#include "support/fake_environment.h"
#include "support/fault_file_system.h"
#include "support/temp_dir.h"
#include "support/test_machine.h"
#include "support/tree_contents.h"

namespace larkspan {
namespace {

namespace fs = std::filesystem;
using test::environment_of;

// The result is dereferenced unchecked, so `id` must be one that find_browser knows. Returning a
// reference keeps the identity of the entry, which tests compare by address.
const BrowserKind& kind(const char* id) {
    return *find_browser(id);
}

TEST(BrowsersHere, EachBrowserFoundAtTheFirstOfItsPlacesThatIsThere) {
    const test::TempDir temp;
    const fs::path home = temp / "home";
    if constexpr (this_system_rules == SystemRules::linux) {
        fs::create_directories(home / ".config" / "chromium");
        // Brave's folder is made only at its Flatpak place, so the search has to go past the
        // places that are not there, and the install kind has to follow from the place that
        // matched.
        fs::create_directories(home /
                               ".var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser");
        fs::create_directories(home / ".config" / "google-chrome-beta");
        const auto found = browsers_here(environment_of({{"HOME", home}}),
                                         [](const fs::path& p) { return fs::is_directory(p); });
        std::vector<std::string> ids;
        for (const FoundBrowser& browser : found) {
            ids.push_back(std::string(browser.browser->id) + " " +
                          store::utf8(browser.data_folder));
        }
        // The order is the program's own order of browsers, not that in which the folders were
        // made: chromium was created first but comes second.
        EXPECT_EQ(ids, (std::vector<std::string>{
                           "chrome-beta " + store::utf8(home / ".config" / "google-chrome-beta"),
                           "chromium " + store::utf8(home / ".config" / "chromium"),
                           "brave " + store::utf8(home / ".var/app/com.brave.Browser/config/"
                                                         "BraveSoftware/Brave-Browser")}));
        EXPECT_EQ(found.back().install, InstallKind::flatpak);
    }
    // Where LOCALAPPDATA is set, every browser has the one place it has on Windows, on every
    // system: the places above are not looked at.
    const fs::path local = temp / "Local";
    fs::create_directories(local / "Microsoft" / "Edge" / "User Data");
    fs::create_directories(local / "Google" / "Chrome" / "User Data");
    // HOME is still passed, with the Linux folders from above in it. Exactly two results show that
    // they are ignored once LOCALAPPDATA is set.
    const auto found = browsers_here(environment_of({{"HOME", home}, {"LOCALAPPDATA", local}}),
                                     [](const fs::path& p) { return fs::is_directory(p); });
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].browser, &google_chrome());
    // Asks whether both paths lead to the same folder, so a different spelling of the path does
    // not matter.
    EXPECT_TRUE(fs::equivalent(found[0].data_folder, local / "Google" / "Chrome" / "User Data"));
    EXPECT_EQ(found[1].browser, &kind("edge"));
    EXPECT_TRUE(fs::equivalent(found[1].data_folder, local / "Microsoft" / "Edge" / "User Data"));
}

TEST(ChooseBrowser, AskedElseChosenInTheWindowElseChromeElseTheOnlyOne) {
    // These paths are never created: the cases hand over what was found as ready values, so the
    // choice is tested apart from the search.
    const Places chrome{"/p/chrome", "/p/backup_location.txt", "/p/Chrome_Backups"};
    const auto at = [](const char* id) {
        return test::found_at(kind(id), std::string("/p/") + id);
    };
    struct Case {
        const char* what;
        std::vector<FoundBrowser> found;  // besides Chrome, where `with_chrome`
        bool with_chrome;
        std::optional<std::string> asked;
        std::optional<std::string> remembered;
        std::string chosen;  // "id folder", or the error's word and the ids to choose from
    };
    // An asked browser and a remembered one are treated differently. Asked for but not found,
    // "brave" is still chosen, at its usual place, and an unknown id is an error. A remembered id
    // that is gone or unknown is passed over without an error, and the choice goes on to Chrome.
    const Case cases[] = {
        {"asked, found", {at("edge")}, true, "edge", std::nullopt, "edge /p/edge"},
        {"asked, not found: at its usual place",
         {},
         true,
         "brave",
         std::nullopt,
         "brave /brave/User Data"},
        {"asked, no such browser", {}, true, "firefox", std::nullopt, "unknown: all"},
        {"chosen in the window", {at("edge")}, true, std::nullopt, "edge", "edge /p/edge"},
        {"asked over chosen", {at("edge")}, true, "chrome", "edge", "chrome /p/chrome"},
        {"chosen, but gone: Chrome", {at("edge")}, true, std::nullopt, "brave", "chrome /p/chrome"},
        {"chosen, an id no more", {at("edge")}, true, std::nullopt, "firefox", "chrome /p/chrome"},
        {"Chrome among several",
         {at("edge"), at("brave")},
         true,
         std::nullopt,
         std::nullopt,
         "chrome /p/chrome"},
        {"the only one",
         {at("chromium")},
         false,
         std::nullopt,
         std::nullopt,
         "chromium /p/chromium"},
        {"several, none chosen",
         {at("edge"), at("brave")},
         false,
         std::nullopt,
         std::nullopt,
         "several: edge brave"},
        {"none here: Chrome at its usual place",
         {},
         false,
         std::nullopt,
         std::nullopt,
         "chrome /chrome/User Data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Machine machine = test::machine_of(chrome, c.found);
        if (!c.with_chrome) {
            // Relies on machine_of putting Chrome first, ahead of the browsers in c.found. With
            // edge and brave given, erasing it leaves just those two, the "several" case.
            machine.browsers.erase(machine.browsers.begin());
        }
        // Either outcome is turned into one string, so a single comparison covers the browser, its
        // folder and the kind of error. For edge and brave with no Chrome it reads "several: edge
        // brave".
        const auto chosen = choose_browser(machine, c.asked, c.remembered);
        std::string said;
        if (const auto* found = std::get_if<FoundBrowser>(&chosen)) {
            // The generic form has forward slashes on every system, as the expected strings do.
            said = std::string(found->browser->id) + " " + found->data_folder.generic_string();
        } else {
            const auto& none = std::get<NoBrowserChosen>(chosen);
            if (none.why == NoBrowserChosen::Why::unknown) {
                // Says "all" when as many choices are offered as there are known browsers, not
                // merely those found on this machine.
                said = "unknown: " +
                       std::string(none.choices.size() == browser_kinds().size() ? "all" : "some");
                EXPECT_EQ(none.asked, *c.asked);
            } else {
                said = "several:";
                for (const BrowserKind* browser : none.choices) {
                    said += " " + std::string(browser->id);
                }
            }
        }
        EXPECT_EQ(said, c.chosen);
    }
}

TEST(Settings, ReadBackAsWrittenAndDefaultsForWhatDoesNotRead) {
    const Settings chosen{"edge", false, false};
    EXPECT_EQ(parse_settings(settings_text(chosen)), chosen);
    // Pins the exact text as well as the round trip: a key renamed in both the writer and the
    // reader would pass the line above, yet files already saved would no longer be understood.
    EXPECT_EQ(settings_text(chosen), "browser=edge\nleave-out-caches=no\nreopen-browser=no\n");
    EXPECT_EQ(parse_settings(settings_text(Settings{})), Settings{});
    struct Case {
        const char* what;
        std::string text;
        Settings read;
    };
    // Each line is judged alone: a bad value leaves that setting at its default, and an unknown
    // key does not stop the lines after it from being read. The carriage return of a Windows line
    // end is not part of the value, or "no\r" would not read as no.
    const Case cases[] = {
        {"empty", "", {}},
        {"not ours", "\xff\xfe{\"x\": 1}", {}},
        {"Windows line ends", "browser=brave\r\nreopen-browser=no\r\n", {"brave", true, false}},
        {"values that do not read", "leave-out-caches=maybe\nbrowser=../evil\nbrowser=\n", {}},
        {"unknown keys passed over", "colour=red\nleave-out-caches=no\n", {std::nullopt, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parse_settings(c.text), c.read);
    }
}

TEST(Settings, ASaveThatFailsLeavesTheOldFileAndAMissingOneReadsAsTheDefaults) {
    const test::TempDir temp;
    const fs::path file = temp / "config" / "settings.txt";
    EXPECT_EQ(load_settings(store::native_file_system(), file), Settings{});
    // The first save also has to make the config folder, which does not exist yet in the fresh
    // temporary folder.
    save_settings(store::native_file_system(), file, {"chromium", true, false});
    // The steps of a save that can fail, in turn. The rename comes last, so until it succeeds the
    // old file stays untouched under its name.
    for (const test::Call kind :
         {test::Call::create_file, test::Call::write, test::Call::flush, test::Call::rename}) {
        SCOPED_TRACE(test::name_of(kind));
        test::FaultFileSystem failing(store::native_file_system(), {.nth = 1, .kind = kind});
        // Differs from the saved choices in all three settings, so even a partly applied save
        // would show when the file is read back.
        EXPECT_THROW(save_settings(failing, file, {"edge", false, true}), fs::filesystem_error);
        // Makes sure the exception came from the planted fault and not from some other trouble
        // with the disk.
        ASSERT_TRUE(failing.hit());
        // Read through the real file system, so the check sees what is on disk and not the effect
        // of the fault.
        EXPECT_EQ(load_settings(store::native_file_system(), file),
                  (Settings{"chromium", true, false}))
            << "the old choices, whole";
        EXPECT_EQ(test::names_in(file.parent_path()), std::vector<std::string>{"settings.txt"})
            << "nothing left beside it";
    }
    // The file still holds valid choices here, so getting the defaults shows that a failed read is
    // neither thrown to the caller nor half used.
    test::FaultFileSystem unreadable(store::native_file_system(),
                                     {.nth = 1, .kind = test::Call::read});
    EXPECT_EQ(load_settings(unreadable, file), Settings{}) << "unread: the defaults";
}

}  // namespace
}  // namespace larkspan
