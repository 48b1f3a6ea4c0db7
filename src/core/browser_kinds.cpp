/*
 * Keeps a constant table of browsers and their installs, and answers questions by comparing and
 * joining text against its rows. Going forward, data_places turns a row and the environment into
 * candidate folders, browsers_found keeps the first one per browser that the caller's test
 * accepts, and launch_command turns that result into a command. Going backward, process_owner
 * splits a running image's path and looks for the row it fits. CacheFolders stands apart and
 * judges paths below a data folder by their first two names. Results carry pointers and string
 * views into the table, which lives as long as the program, so they need no owner.
 */
#include "core/browser_kinds.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "store/text/path_text.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

// The table. Each name and place is the browser's own: its install constants, installer
// packages and launchers, its Flatpak manifest and snap. Windows program folders end in
// "<product and channel>\Application", the folders Chrome reads its channel from.

// Each row: kind, package, data folder, program folder, program, launcher.
constexpr LinuxInstall chrome_installs[] = {
    {InstallKind::native, "", "google-chrome", "/opt/google/chrome", "chrome",
     "/usr/bin/google-chrome-stable"},
    {InstallKind::flatpak, "com.google.Chrome", "google-chrome", "/app/extra", "chrome", ""},
};
// The native Chrome channels all run an image called "chrome", so the program folder is what tells
// them apart in linux_owner. Two rows with the same folder and image would make the later one
// unreachable.
constexpr LinuxInstall chrome_beta_installs[] = {
    {InstallKind::native, "", "google-chrome-beta", "/opt/google/chrome-beta", "chrome",
     "/usr/bin/google-chrome-beta"},
};
constexpr LinuxInstall chrome_dev_installs[] = {
    {InstallKind::native, "", "google-chrome-unstable", "/opt/google/chrome-unstable", "chrome",
     "/usr/bin/google-chrome-unstable"},
};
constexpr LinuxInstall chrome_canary_installs[] = {
    {InstallKind::native, "", "google-chrome-canary", "/opt/google/chrome-canary", "chrome",
     "/usr/bin/google-chrome-canary"},
};
// The two native rows share one data folder, so data_places lists it once, while process_owner can
// match either image and launch_command tries both launchers in this order. The snap's program
// folder has no leading slash because in_snap compares it with what follows the revision.
constexpr LinuxInstall chromium_installs[] = {
    // Debian's package (and Arch's).
    {InstallKind::native, "", "chromium", "/usr/lib/chromium", "chromium", "/usr/bin/chromium"},
    // Fedora's.
    {InstallKind::native, "", "chromium", "/usr/lib64/chromium-browser", "chromium-browser",
     "/usr/bin/chromium-browser"},
    {InstallKind::flatpak, "org.chromium.Chromium", "chromium", "/app/chromium", "chrome", ""},
    {InstallKind::snap, "chromium", "chromium", "usr/lib/chromium-browser", "chrome", ""},
};
constexpr LinuxInstall edge_installs[] = {
    {InstallKind::native, "", "microsoft-edge", "/opt/microsoft/msedge", "msedge",
     "/usr/bin/microsoft-edge-stable"},
};
// The Flatpak row has the same program folder as Chrome's Flatpak, "/app/extra"; the app id and
// the image name keep the two apart.
constexpr LinuxInstall edge_beta_installs[] = {
    {InstallKind::native, "", "microsoft-edge-beta", "/opt/microsoft/msedge-beta", "msedge",
     "/usr/bin/microsoft-edge-beta"},
    // Flathub's Edge is the beta channel.
    {InstallKind::flatpak, "com.microsoft.Edge", "microsoft-edge-beta", "/app/extra", "msedge", ""},
};
constexpr LinuxInstall edge_dev_installs[] = {
    {InstallKind::native, "", "microsoft-edge-dev", "/opt/microsoft/msedge-dev", "msedge",
     "/usr/bin/microsoft-edge-dev"},
};
constexpr LinuxInstall brave_installs[] = {
    {InstallKind::native, "", "BraveSoftware/Brave-Browser", "/opt/brave.com/brave", "brave",
     "/usr/bin/brave-browser-stable"},
    {InstallKind::flatpak, "com.brave.Browser", "BraveSoftware/Brave-Browser", "/app/brave",
     "brave", ""},
};
constexpr LinuxInstall vivaldi_installs[] = {
    {InstallKind::native, "", "vivaldi", "/opt/vivaldi", "vivaldi-bin", "/usr/bin/vivaldi-stable"},
    // The Flatpak renames the image.
    {InstallKind::flatpak, "com.vivaldi.Vivaldi", "vivaldi", "/app/vivaldi", "vivaldi", ""},
};

// Chrome must stay first, as google_chrome() returns the first row and own_file_name compares
// addresses with it. Each Windows program folder needs at least two names, because windows_owner
// dereferences last_two_names of it without a check. The row order is also the order of
// browsers_found.
constexpr BrowserKind kinds[] = {
    {.id = "chrome",
     .name = "Google Chrome",
     .short_name = "Chrome",
     .backup_word = "Chrome",
     .reads_chrome_config_home = true,
     .windows = {"Google\\Chrome\\User Data", "Google\\Chrome\\Application", "chrome.exe"},
     .linux_installs = chrome_installs},
    {.id = "chrome-beta",
     .name = "Chrome Beta",
     .short_name = "Chrome Beta",
     .backup_word = "Chrome-Beta",
     .reads_chrome_config_home = true,
     .windows = {"Google\\Chrome Beta\\User Data", "Google\\Chrome Beta\\Application",
                 "chrome.exe"},
     .linux_installs = chrome_beta_installs},
    {.id = "chrome-dev",
     .name = "Chrome Dev",
     .short_name = "Chrome Dev",
     .backup_word = "Chrome-Dev",
     .reads_chrome_config_home = true,
     .windows = {"Google\\Chrome Dev\\User Data", "Google\\Chrome Dev\\Application", "chrome.exe"},
     .linux_installs = chrome_dev_installs},
    {.id = "chrome-canary",
     .name = "Chrome Canary",
     .short_name = "Chrome Canary",
     .backup_word = "Chrome-Canary",
     .reads_chrome_config_home = true,
     .windows = {"Google\\Chrome SxS\\User Data", "Google\\Chrome SxS\\Application", "chrome.exe"},
     .linux_installs = chrome_canary_installs},
    {.id = "chromium",
     .name = "Chromium",
     .short_name = "Chromium",
     .backup_word = "Chromium",
     .reads_chrome_config_home = true,
     .windows = {"Chromium\\User Data", "Chromium\\Application", "chrome.exe"},
     .linux_installs = chromium_installs},
    {.id = "edge",
     .name = "Microsoft Edge",
     .short_name = "Edge",
     .backup_word = "Edge",
     .reads_chrome_config_home = false,
     .windows = {"Microsoft\\Edge\\User Data", "Microsoft\\Edge\\Application", "msedge.exe"},
     .linux_installs = edge_installs},
    {.id = "edge-beta",
     .name = "Edge Beta",
     .short_name = "Edge Beta",
     .backup_word = "Edge-Beta",
     .reads_chrome_config_home = false,
     .windows = {"Microsoft\\Edge Beta\\User Data", "Microsoft\\Edge Beta\\Application",
                 "msedge.exe"},
     .linux_installs = edge_beta_installs},
    {.id = "edge-dev",
     .name = "Edge Dev",
     .short_name = "Edge Dev",
     .backup_word = "Edge-Dev",
     .reads_chrome_config_home = false,
     .windows = {"Microsoft\\Edge Dev\\User Data", "Microsoft\\Edge Dev\\Application",
                 "msedge.exe"},
     .linux_installs = edge_dev_installs},
    // Brave reads its folder from the config home alone.
    {.id = "brave",
     .name = "Brave",
     .short_name = "Brave",
     .backup_word = "Brave",
     .reads_chrome_config_home = false,
     .windows = {"BraveSoftware\\Brave-Browser\\User Data",
                 "BraveSoftware\\Brave-Browser\\Application", "brave.exe"},
     .linux_installs = brave_installs},
    {.id = "vivaldi",
     .name = "Vivaldi",
     .short_name = "Vivaldi",
     .backup_word = "Vivaldi",
     .reads_chrome_config_home = false,
     .windows = {"Vivaldi\\User Data", "Vivaldi\\Application", "vivaldi.exe"},
     .linux_installs = vivaldi_installs},
};

// Listed by whole name. It equals no image name in the table, so windows_owner cannot take it for
// Edge's "msedge.exe".
constexpr std::string_view windows_never_ended[] = {"msedgewebview2.exe"};

// These count only as the second name of a path, directly below a profile folder: "Default/Cache"
// is left out, while a "Cache" at the top stays.
constexpr std::string_view profile_caches[] = {
    "Cache",           "Code Cache",        "GPUCache",    "DawnCache",
    "DawnWebGPUCache", "DawnGraphiteCache", "Media Cache",
};
// These count only as the first name of a path, so a folder called "ShaderCache" inside a profile
// is kept.
constexpr std::string_view top_caches[] = {
    "ShaderCache",        "GrShaderCache",       "GraphiteDawnCache",
    "GPUPersistentCache", "component_crx_cache", "extensions_crx_cache",
};
constexpr std::string_view fixed_profiles[] = {"Default", "Guest Profile", "System Profile"};
// The trailing space is part of the prefix: "Profile1" is not a numbered profile.
constexpr std::string_view numbered_profile_prefix = "Profile ";

// ASCII text, case aside (every name in the table is ASCII).
char ascii_lower(char c) {
    // Only A to Z move, whatever the locale; the bytes of a non-ASCII UTF-8 character pass through
    // unchanged.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_case_aside(std::string_view a, std::string_view b) {
    // The sizes are compared first because this form of std::equal takes no end for `b` and would
    // read past a shorter one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return ascii_lower(x) == ascii_lower(y);
           });
}

char separator(SystemRules rules) {
    return rules == SystemRules::windows ? '\\' : '/';
}

bool is_separator(SystemRules rules, char c) {
    // A backslash is an ordinary file name character on Linux, so it separates names only under
    // the Windows rules.
    return c == '/' || (rules == SystemRules::windows && c == '\\');
}

void append_ascii(fs::path::string_type& text, std::string_view ascii) {
    for (const char c : ascii) {
        // Widening one char to one path character is right only for ASCII, where the code is the
        // same in both. Other text would come out garbled where paths are wide.
        text.push_back(static_cast<fs::path::value_type>(c));
    }
}

fs::path ascii_path(std::string_view ascii) {
    // Built in the path's own character type, so the library does no narrow-to-wide conversion
    // that could depend on the system's code page.
    fs::path::string_type text;
    append_ascii(text, ascii);
    return fs::path(std::move(text));
}

// `base` and `relative` joined by the rules' separator, in text: the same on every system.
// An empty base leaves the result relative.
fs::path join(const fs::path& base, std::string_view relative, SystemRules rules) {
    // The path's own `/` operator is not used: it would insert the running system's separator, not
    // that of the rules asked for, and would drop the base if the right side were absolute.
    // "/home/a" and ".config" give "/home/a/.config"; a base that already ends in a separator gets
    // no second one.
    fs::path::string_type text = base.native();
    if (!text.empty()) {
        const auto last = text.back();
        const bool ends_in_separator =
            last == '/' || (rules == SystemRules::windows && last == '\\');
        if (!ends_in_separator) {
            text.push_back(static_cast<fs::path::value_type>(separator(rules)));
        }
    }
    append_ascii(text, relative);
    return fs::path(std::move(text));
}

// An empty variable counts as unset: a shell's `VAR=` means "no value" to most programs.
std::optional<fs::path> non_empty(const store::EnvironmentReader& environment, const char* name) {
    std::optional<fs::path> value = environment(name);
    if (value && value->empty()) {
        return std::nullopt;
    }
    return value;
}

fs::path home(const store::EnvironmentReader& environment) {
    return non_empty(environment, "HOME").value_or(fs::path{});
}

// Absolute by Linux's rule, on any system.
bool linux_absolute(const fs::path& path) {
    // std::filesystem's is_absolute() wants a drive or share on Windows and would reject "/home/a"
    // there, so the first character is tested instead.
    return !path.native().empty() && path.native().front() == '/';
}

fs::path config_home(const store::EnvironmentReader& environment) {
    if (const auto xdg = non_empty(environment, "XDG_CONFIG_HOME"); xdg && linux_absolute(*xdg)) {
        return *xdg;
    }
    return join(home(environment), ".config", SystemRules::linux);
}

// Builds the one folder an install would use, without asking whether it exists. With HOME=/home/a,
// Chromium's Flatpak gives /home/a/.var/app/org.chromium.Chromium/config/chromium and its snap
// gives /home/a/snap/chromium/common/chromium. Neither looks at XDG_CONFIG_HOME or
// CHROME_CONFIG_HOME, which matter to native installs alone.
fs::path linux_place(const BrowserKind& browser, const LinuxInstall& install,
                     const store::EnvironmentReader& environment) {
    constexpr auto rules = SystemRules::linux;
    switch (install.kind) {
        case InstallKind::native: {
            // Unlike XDG_CONFIG_HOME, this variable is not required to be absolute; a relative
            // value is joined as it stands.
            const auto chrome_config_home = browser.reads_chrome_config_home
                                                ? non_empty(environment, "CHROME_CONFIG_HOME")
                                                : std::nullopt;
            return join(chrome_config_home.value_or(config_home(environment)), install.data_folder,
                        rules);
        }
        case InstallKind::flatpak: {
            const fs::path app =
                join(join(home(environment), ".var/app", rules), install.package, rules);
            return join(join(app, "config", rules), install.data_folder, rules);
        }
        case InstallKind::snap: {
            const fs::path snap =
                join(join(home(environment), "snap", rules), install.package, rules);
            return join(join(snap, "common", rules), install.data_folder, rules);
        }
    }
    // Reached only by a value outside the enum, since the switch returns for every named kind.
    return {};
}

// The last two names of `folder` with the separator between them, or nothing when it has
// fewer.
std::optional<std::string_view> last_two_names(std::string_view folder, SystemRules rules) {
    // `last` ends as the index where the final name starts. For "C:\Program
    // Files\Google\Chrome\Application" that is the "A" of "Application", and the second scan then
    // stops at the "C" of "Chrome", giving "Chrome\Application".
    std::size_t last = folder.size();
    while (last > 0 && !is_separator(rules, folder[last - 1])) {
        --last;
    }
    // Zero means there is no separator, hence one name at most; the full size means the text is
    // empty or ends in a separator, so the last name is empty.
    if (last == 0 || last == folder.size()) {
        return std::nullopt;
    }
    std::size_t before = last - 1;
    while (before > 0 && !is_separator(rules, folder[before - 1])) {
        --before;
    }
    // Nothing lies between the two separators, or the text starts with the only one, so there is
    // no second name to return.
    if (before == last - 1) {
        return std::nullopt;
    }
    // The result is a view into `folder` and lives no longer than the caller's text.
    return folder.substr(before);
}

// Any separator matches any other the rules allow, so "Chrome/Application" equals
// "chrome\Application" on Windows. A separator against a letter fails, as ascii_lower leaves
// separators alone.
bool same_names(std::string_view a, std::string_view b, SystemRules rules) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (is_separator(rules, a[i]) ? !is_separator(rules, b[i])
                                      : ascii_lower(a[i]) != ascii_lower(b[i])) {
            return false;
        }
    }
    return true;
}

std::optional<ProcessOwner> windows_owner(std::string_view folder, std::string_view name) {
    constexpr auto rules = SystemRules::windows;
    const auto tail = last_two_names(folder, rules);
    if (!tail) {
        return std::nullopt;
    }
    for (const BrowserKind& browser : kinds) {
        // The image name alone does not decide: Chrome, its other channels and Chromium all run
        // "chrome.exe". The folder tail does, for example "Chrome SxS\Application" for Canary.
        if (same_case_aside(name, browser.windows.program) &&
            same_names(*tail, *last_two_names(browser.windows.program_folder, rules), rules)) {
            return ProcessOwner{&browser, InstallKind::native, {}};
        }
    }
    return std::nullopt;
}

// Whether `folder` is /snap/<package>/<one revision>/<inside>.
bool in_snap(std::string_view folder, std::string_view package, std::string_view inside) {
    // The closing slash keeps a package whose name merely begins with this one from matching. For
    // "/snap/chromium/123/usr/lib/chromium-browser" the rest is "123/usr/lib/chromium-browser",
    // and the text after its first slash is compared with `inside`.
    const std::string prefix = "/snap/" + std::string(package) + "/";
    if (!folder.starts_with(prefix)) {
        return false;
    }
    const std::string_view rest = folder.substr(prefix.size());
    const std::size_t slash = rest.find('/');
    // A slash at 0 means an empty revision. The npos test must come before the substr, because
    // npos + 1 wraps to 0 and would compare the whole rest.
    return slash != 0 && slash != std::string_view::npos && rest.substr(slash + 1) == inside;
}

// A Flatpak's program folder is a path inside its sandbox, which several apps can share, so the
// app id has to match too. Native and snap installs require an empty app id, so a sandboxed
// process that shows the same path is not taken for them.
bool runs(const LinuxInstall& install, std::string_view folder, std::string_view flatpak_app) {
    switch (install.kind) {
        case InstallKind::native:
            return flatpak_app.empty() && folder == install.program_folder;
        case InstallKind::flatpak:
            return flatpak_app == install.package && folder == install.program_folder;
        case InstallKind::snap:
            return flatpak_app.empty() && in_snap(folder, install.package, install.program_folder);
    }
    return false;
}

std::optional<ProcessOwner> linux_owner(std::string_view folder, std::string_view name,
                                        std::string_view flatpak_app) {
    for (const BrowserKind& browser : kinds) {
        for (const LinuxInstall& install : browser.linux_installs) {
            // Both comparisons are exact, case included, as Linux file names are.
            if (name == install.program && runs(install, folder, flatpak_app)) {
                return ProcessOwner{&browser, install.kind, install.package};
            }
        }
    }
    return std::nullopt;
}

using Char = store::PathText::value_type;
using NameView = std::basic_string_view<Char>;

// From here on the running system decides through the preprocessor, not SystemRules, because these
// helpers serve CacheFolders, whose paths come from a walk of the real disk.
bool is_path_separator(Char c) {
#ifdef _WIN32
    return c == L'\\' || c == L'/';
#else
    return c == '/';
#endif
}

// Compared as the system compares file names: ASCII letters case aside on Windows.
Char name_char(Char c) {
#ifdef _WIN32
    return c >= L'A' && c <= L'Z' ? static_cast<Char>(c - L'A' + L'a') : c;
#else
    return c;
#endif
}

// `b` is the listed name: a profile folder's own, or one of the table's (ASCII).
template <class Other>
bool same_name(NameView a, std::basic_string_view<Other> b) {
    // The cast widens an ASCII name from the table to the path's character type; for a profile
    // name from the caller both sides already have that type.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](Char x, Other y) {
               return name_char(x) == name_char(static_cast<Char>(y));
           });
}

template <std::size_t N>
bool is_one_of(NameView name, const std::string_view (&names)[N]) {
    return std::any_of(std::begin(names), std::end(names),
                       [name](std::string_view listed) { return same_name(name, listed); });
}

// "Profile " and a number as the browser counts them: 1, 2, ...
bool is_numbered_profile(NameView name) {
    // A name no longer than the prefix has no number, and turning it away here is what lets
    // number.front() be read below.
    if (name.size() <= numbered_profile_prefix.size() ||
        !same_name(name.substr(0, numbered_profile_prefix.size()), numbered_profile_prefix)) {
        return false;
    }
    const NameView number = name.substr(numbered_profile_prefix.size());
    // "Profile 12" passes, while "Profile 0", "Profile 01" and "Profile 1a" do not. The number has
    // no upper limit.
    return number.front() != '0' &&
           std::all_of(number.begin(), number.end(), [](Char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::span<const BrowserKind> browser_kinds() {
    return kinds;
}

const BrowserKind* find_browser(std::string_view id) {
    // The id must match exactly, case included: "Edge" finds nothing. The pointer leads into the
    // table itself, not to a copy, which own_file_name relies on.
    const auto found = std::find_if(std::begin(kinds), std::end(kinds),
                                    [id](const BrowserKind& browser) { return browser.id == id; });
    return found == std::end(kinds) ? nullptr : &*found;
}

// Reordering the table so that another browser leads stops the build here instead of silently
// giving that browser Chrome's file names.
static_assert(kinds[0].id == "chrome", "Google Chrome leads the table");

const BrowserKind& google_chrome() noexcept {
    return kinds[0];
}

fs::path own_file_name(const fs::path& chrome_name, const BrowserKind& browser) {
    // Compared by address, so `browser` must be a row of the table; a copy of Chrome's row would
    // get the "-chrome" suffix.
    if (&browser == &google_chrome()) {
        return chrome_name;
    }
    // stem() drops any folders before the name, so pass a bare file name. Only the last extension
    // is split off: "a.b.txt" becomes "a.b-edge.txt", and a name without one, "log", becomes
    // "log-edge".
    return fs::path(chrome_name.stem().native() +
                    ascii_path("-" + std::string(browser.id)).native() +
                    chrome_name.extension().native());
}

std::string backup_folder_name(const BrowserKind& browser) {
    return std::string(browser.backup_word) + "_Backups";
}

std::string_view process_name(std::string_view program) {
    // Linux cuts a longer name: "chromium-browser" has 16 bytes and shows as "chromium-browse". A
    // shorter name comes back whole, as substr stops at the end. The result is a view into
    // `program`.
    return program.substr(0, 15);
}

std::span<const std::string_view> never_ended_programs(SystemRules rules) {
    if (rules == SystemRules::windows) {
        return windows_never_ended;
    }
    return {};
}

std::vector<DataPlace> data_places(const BrowserKind& browser, SystemRules rules,
                                   const store::EnvironmentReader& environment) {
    std::vector<DataPlace> places;
    if (rules == SystemRules::windows) {
        if (const auto local_app_data = non_empty(environment, "LOCALAPPDATA")) {
            places.push_back({InstallKind::native,
                              {},
                              join(*local_app_data, browser.windows.data_folder, rules)});
        }
        return places;
    }
    for (const LinuxInstall& install : browser.linux_installs) {
        fs::path folder = linux_place(browser, install, environment);
        // Different installs can share a folder, and the first row to name it wins. Chromium's
        // four rows give three places, as its two native ones coincide. The test has to run before
        // `folder` is moved into the list.
        const bool known = std::any_of(places.begin(), places.end(), [&](const DataPlace& place) {
            return place.folder == folder;
        });
        if (!known) {
            places.push_back({install.kind, install.package, std::move(folder)});
        }
    }
    return places;
}

std::vector<FoundBrowser> browsers_found(SystemRules rules,
                                         const store::EnvironmentReader& environment,
                                         const PathTest& is_folder) {
    std::vector<FoundBrowser> found;
    for (const BrowserKind& browser : kinds) {
        for (DataPlace& place : data_places(browser, rules, environment)) {
            // The break limits each browser to one result, so a native data folder hides a
            // Flatpak's or a snap's when both exist. Moving the folder out is fine, as the list is
            // a temporary that dies with this loop.
            if (is_folder(place.folder)) {
                found.push_back({&browser, place.install, place.package, std::move(place.folder)});
                break;
            }
        }
    }
    return found;
}

std::optional<ProcessOwner> process_owner(SystemRules rules, const fs::path& image,
                                          std::string_view flatpak_app) {
    std::string text = store::utf8(image);
    if (rules == SystemRules::linux) {
        constexpr std::string_view replaced = " (deleted)";
        // The suffix is cut before the path is split; otherwise the name would read "chrome
        // (deleted)" and match no row.
        if (std::string_view(text).ends_with(replaced)) {
            text.resize(text.size() - replaced.size());
        }
    }
    // The view is taken only after the resize, so that its length fits the shortened text.
    const std::string_view path = text;
    // `cut` ends just past the last separator. "/opt/google/chrome/chrome" gives 19, so the name
    // is "chrome" and the folder, which leaves out the separator, is "/opt/google/chrome".
    std::size_t cut = path.size();
    while (cut > 0 && !is_separator(rules, path[cut - 1])) {
        --cut;
    }
    if (cut == 0) {
        return std::nullopt;  // a bare name: no folder to tell the browser by
    }
    const std::string_view name = path.substr(cut);
    const std::string_view folder = path.substr(0, cut - 1);
    return rules == SystemRules::windows ? windows_owner(folder, name)
                                         : linux_owner(folder, name, flatpak_app);
}

// `found.browser` must be set, as it is dereferenced without a check. `is_file` decides which
// program counts as there; nothing is started here.
std::optional<LaunchCommand> launch_command(const FoundBrowser& found, SystemRules rules,
                                            const store::EnvironmentReader& environment,
                                            const PathTest& is_file) {
    const std::vector<std::string> restore{std::string(restore_last_session_switch)};
    if (rules == SystemRules::windows) {
        // The order decides when several copies exist: one in the user's own folder comes before
        // those under the program folders. A root that is unset or empty is skipped.
        for (const char* root : {"LOCALAPPDATA", "PROGRAMFILES", "PROGRAMFILES(X86)"}) {
            const auto base = non_empty(environment, root);
            if (!base) {
                continue;
            }
            fs::path program = join(join(*base, found.browser->windows.program_folder, rules),
                                    found.browser->windows.program, rules);
            if (is_file(program)) {
                return LaunchCommand{std::move(program), restore};
            }
        }
        return std::nullopt;
    }
    switch (found.install) {
        case InstallKind::native:
            // A found native install does not say which row it came from, so every native launcher
            // is tried in table order: Chromium's "/usr/bin/chromium", then
            // "/usr/bin/chromium-browser".
            for (const LinuxInstall& install : found.browser->linux_installs) {
                if (install.kind == InstallKind::native && !install.launcher.empty() &&
                    is_file(ascii_path(install.launcher))) {
                    return LaunchCommand{ascii_path(install.launcher), restore};
                }
            }
            return std::nullopt;
        case InstallKind::flatpak:
            // Only the flatpak tool is looked for, not the app. The switch has to follow the app
            // id, since flatpak would read anything before it as its own option.
            if (const fs::path flatpak = ascii_path("/usr/bin/flatpak"); is_file(flatpak)) {
                return LaunchCommand{flatpak, {"run", std::string(found.package), restore.front()}};
            }
            return std::nullopt;
        case InstallKind::snap:
            if (fs::path snap = ascii_path("/snap/bin/" + std::string(found.package));
                is_file(snap)) {
                return LaunchCommand{std::move(snap), restore};
            }
            return std::nullopt;
    }
    return std::nullopt;
}

CacheFolders::CacheFolders(std::vector<fs::path> profile_folders) {
    // A name with a separator, or none, equals no folder's own name, so it names nothing.
    for (const fs::path& folder : profile_folders) {
        // Kept as native text, so that left_out compares characters directly and builds no path
        // for each folder it is asked about.
        profile_folders_.push_back(folder.native());
    }
}

// The listed names are turned into views by hand because same_name is a template and cannot deduce
// its character type from a string.
bool CacheFolders::is_profile(NameView name) const {
    return is_one_of(name, fixed_profiles) || is_numbered_profile(name) ||
           std::any_of(
               profile_folders_.begin(), profile_folders_.end(),
               [name](const store::PathText& listed) { return same_name(name, NameView(listed)); });
}

bool CacheFolders::left_out(const store::PathText& rel_path) const {
    // "Default/Cache/x" splits into "Default" and "Cache" and is left out; so is "ShaderCache/x"
    // by its first name alone. "Default/Service Worker/ScriptCache" stays, because its second name
    // is no listed cache and the third is never read.
    const NameView path = rel_path;
    const auto first_end = std::find_if(path.begin(), path.end(), is_path_separator);
    const NameView first(path.begin(), first_end);
    // An empty first name means the data folder itself, or a path that starts with a separator;
    // neither is a cache.
    if (first.empty()) {
        return false;
    }
    if (is_one_of(first, top_caches)) {
        return true;
    }
    // A single name that is no top cache, such as "Default", is kept. This return also guards the
    // step past `first_end` below, which would go beyond the end of the text.
    if (first_end == path.end()) {
        return false;
    }
    const auto second_end = std::find_if(first_end + 1, path.end(), is_path_separator);
    const NameView second(first_end + 1, second_end);
    // Both names must fit: a "Cache" in a folder that is not a known profile is kept. The profile
    // test comes last, so its search of the caller's list runs only for a cache name.
    return !second.empty() && is_one_of(second, profile_caches) && is_profile(first);
}

}  // namespace larkspan
