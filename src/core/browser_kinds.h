#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/settings/locations.h"
#include "store/tree/tree_walk.h"

// The Chromium browsers the program knows, written once as data (browser_kinds.cpp), and
// pure functions over them: where each keeps its data folder, which running programs are
// it, what starts it again, and which folders of a data folder are caches. Nothing here
// reads the disk or the environment but through what the caller passes in.
namespace larkspan {

// Whose rules apply. Either can be asked for on either system.
enum class SystemRules { windows, linux };

#ifdef _WIN32
inline constexpr SystemRules this_system_rules = SystemRules::windows;
#else
inline constexpr SystemRules this_system_rules = SystemRules::linux;
#endif

// How a browser is installed on Linux. On Windows every install is native.
enum class InstallKind { native, flatpak, snap };

// One way a browser is installed on Linux: where that install keeps its data folder,
// which image its processes run, and what starts it.
struct LinuxInstall {
    InstallKind kind;
    // The Flatpak app id or the snap's name; empty for a native install.
    std::string_view package;
    // The data folder below its base: for a native install the config home (or
    // CHROME_CONFIG_HOME, for a browser that reads it), for a Flatpak
    // ~/.var/app/<package>/config, for a snap ~/snap/<package>/common.
    std::string_view data_folder;
    // The folder its processes' image lies in, as /proc/PID/exe shows it: absolute for a
    // native install and for a Flatpak (inside its sandbox), below
    // /snap/<package>/<revision>/ for a snap.
    std::string_view program_folder;
    // The image's file name. /proc/PID/comm shows its first 15 bytes (process_name).
    std::string_view program;
    // A native install's launcher, by its full path: the package's wrapper, which tells the
    // image its channel (the image started alone would take the stable channel's data
    // folder). Empty for a Flatpak or a snap, which start through flatpak and /snap/bin.
    std::string_view launcher;
};

// Where a browser lives on Windows.
struct WindowsInstall {
    std::string_view data_folder;     // below %LOCALAPPDATA%
    std::string_view program_folder;  // below %LOCALAPPDATA%, %ProgramFiles% or %ProgramFiles(x86)%
    std::string_view program;         // the image name its processes run
};

struct BrowserKind {
    std::string_view id;           // fixed: the command line names the browser by it
    std::string_view name;         // as its maker names it: "Google Chrome"
    std::string_view short_name;   // for statuses: "Closing Edge..."
    std::string_view backup_word;  // its backups are <word>_<stamp>, in <word>_Backups
    // Linux: whether the browser puts its data folder below CHROME_CONFIG_HOME (when set
    // and not empty, taken as written) in place of the config home.
    bool reads_chrome_config_home;
    WindowsInstall windows;
    // Native installs first, then Flatpaks, then snaps: the order data_places looks in.
    std::span<const LinuxInstall> linux_installs;
};

// Every browser the program knows, in a fixed order (the order of every list here).
std::span<const BrowserKind> browser_kinds();

// The browser with this id, or null.
const BrowserKind* find_browser(std::string_view id);

// Google Chrome: the browser the program chose before it knew others, whose backups, saved
// location and schedule keep the names they always had.
const BrowserKind& google_chrome() noexcept;

// The name of one of the program's own files kept per browser: `chrome_name`
// ("backup_location.txt") for Google Chrome, and the id put before the extension for the
// others ("backup_location-edge.txt").
std::filesystem::path own_file_name(const std::filesystem::path& chrome_name,
                                    const BrowserKind& browser);

// The folder its backups go in by default: "<backup word>_Backups".
std::string backup_folder_name(const BrowserKind& browser);

// What /proc/PID/comm shows for a process running the image `program`: its first 15 bytes.
std::string_view process_name(std::string_view program);

// Images of other programs that share a browser's name or folder and must never be ended:
// Windows: msedgewebview2.exe, the WebView2 runtime other programs show their windows with.
std::span<const std::string_view> never_ended_programs(SystemRules rules);

// A place a browser's data folder may be in.
struct DataPlace {
    InstallKind install;
    std::string_view package;  // the install's Flatpak app id or snap name; empty if native
    std::filesystem::path folder;
};

// The places `browser`'s data folder may be in, each once, in the order they are looked in.
// Windows: %LOCALAPPDATA%\<data folder>; none when LOCALAPPDATA is unset or empty.
// Linux: the native install's (below CHROME_CONFIG_HOME for a browser that reads it, set
// and not empty, else below the config home), then each Flatpak's, then each snap's. The
// config home is XDG_CONFIG_HOME when it is absolute (set to nothing or to a relative path,
// it is ignored), else HOME/.config; an empty HOME or none leaves the places relative, as
// store/locations.h does. Paths are joined with the rules' own separator.
std::vector<DataPlace> data_places(const BrowserKind& browser, SystemRules rules,
                                   const store::EnvironmentReader& environment);

// Whether there is a folder (or, for launch_command, a file) at a path.
using PathTest = std::function<bool(const std::filesystem::path&)>;

// A browser on this machine: its data folder, and the install that keeps it there.
struct FoundBrowser {
    const BrowserKind* browser = nullptr;
    InstallKind install = InstallKind::native;
    std::string_view package;
    std::filesystem::path data_folder;
    // The data folder was given by the user rather than found in one of data_places (a
    // portable browser's): no install of the table keeps it, and `install` says nothing.
    bool given_folder = false;
};

// The browsers with a data folder on this machine, in browser_kinds() order: each with the
// first of its data_places that `is_folder` says is there.
std::vector<FoundBrowser> browsers_found(SystemRules rules,
                                         const store::EnvironmentReader& environment,
                                         const PathTest& is_folder);

// The browser install a running process belongs to.
struct ProcessOwner {
    const BrowserKind* browser = nullptr;
    InstallKind install = InstallKind::native;
    std::string_view package;
};

// Which browser install runs the image at `image` (Windows: its full path as the system
// gives it; Linux: the target of /proc/PID/exe, where a trailing " (deleted)", an image an
// update replaced, is read as the path before it) inside the Flatpak `flatpak_app` (its
// app id, Linux only; empty outside a sandbox). Nothing for any other program: images are
// told by their whole name, so never one of never_ended_programs.
// Windows: the browser whose image name it has (case aside) and whose program folder ends
// in the same two folders as the image's, "<product and channel>\Application": the folders
// Chrome itself reads its channel from, wherever the install root is. Linux: the install
// whose program folder and image it is, exactly; for a snap, below any revision.
std::optional<ProcessOwner> process_owner(SystemRules rules, const std::filesystem::path& image,
                                          std::string_view flatpak_app = {});

// A command: the program by its full path, and its arguments.
struct LaunchCommand {
    std::filesystem::path program;
    std::vector<std::string> arguments;
};

// The switch that has a Chromium browser open the windows of its last session, even after
// it was ended by force.
inline constexpr std::string_view restore_last_session_switch = "--restore-last-session";

// The command that starts `found` again with its last session, or nothing when `is_file`
// finds none of its programs. Windows: the browser's image in its program folder below
// %LOCALAPPDATA%, %ProgramFiles% or %ProgramFiles(x86)%, the first there. Linux: for a
// native install, the first launcher there among the browser's native installs; for a
// Flatpak, /usr/bin/flatpak run <app id>; for a snap, /snap/bin/<name>.
std::optional<LaunchCommand> launch_command(const FoundBrowser& found, SystemRules rules,
                                            const store::EnvironmentReader& environment,
                                            const PathTest& is_file);

// The folders of a data folder a backup leaves out: the browser's caches, by exact place,
// never by a pattern. In a profile folder: Cache, Code Cache, GPUCache, DawnCache,
// DawnWebGPUCache, DawnGraphiteCache and Media Cache. At the top: ShaderCache,
// GrShaderCache, GraphiteDawnCache, GPUPersistentCache, component_crx_cache and
// extensions_crx_cache. The profile folders are Default, "Profile <number>",
// Guest Profile, System Profile and those named by the caller (from Local State's
// profile.info_cache). Everything else stays, site data included (Service Worker, with
// its ScriptCache: without the scripts the browser drops the workers' registrations, and
// with them their push subscriptions; IndexedDB; Local Storage).
// Names compare as the system's file names do: case aside on Windows, exactly on Linux.
class CacheFolders {
  public:
    explicit CacheFolders(std::vector<std::filesystem::path> profile_folders = {});

    // Whether the folder at `rel_path` below the data folder (names joined with the
    // system's separator, as the tree walk gives them; empty for the data folder itself) is
    // one of the caches or lies inside one. Made to be asked for every folder of a walk: it
    // looks at the first two names only and allocates nothing.
    bool left_out(const store::PathText& rel_path) const;

  private:
    bool is_profile(std::basic_string_view<store::PathText::value_type> name) const;

    std::vector<store::PathText> profile_folders_;
};

}  // namespace larkspan
