#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/program.h"

// One browser's running processes of this user: whether any runs, and closing them, gently
// first. Which processes are the browser's the caller says (BrowserIdentity): the table of
// browsers lives above this layer.
namespace larkspan::platform {

// How long end_browser waits for the browser to close once asked, and then for what it
// ended by force to exit and let go of its files.
inline constexpr std::chrono::milliseconds browser_close_wait_limit{10'000};
inline constexpr std::chrono::milliseconds browser_exit_wait_limit{10'000};

// A running process, as a browser's identity tells its programs apart.
struct ProcessImage {
    // Its program's full path: on Windows as the system gives it; on Linux the target of
    // /proc/PID/exe (inside its sandbox, for a Flatpak), " (deleted)" and all.
    std::filesystem::path image;
    // Linux: the app id of the Flatpak sandbox it runs in; empty outside one.
    std::string flatpak_app;
};

// Which running programs are one browser's.
struct BrowserIdentity {
    // The file names of its programs ("chrome.exe", "msedge"): only processes that run a
    // program of one of these names are looked at further (Windows: case aside; Linux: by
    // their first 15 bytes, the process's own name).
    std::vector<std::string> program_names;
    // Whether a process that runs such a program is the browser's.
    std::function<bool(const ProcessImage& process)> owns;
};

// One of the browser's main processes (those the others were started by) as it ran before
// it was ended.
struct MainProcess {
    ProcessImage image;
    // What runs it again: on Linux its program (/proc/PID/exe, less " (deleted)"), its
    // arguments, its name as argv[0], its working folder and its environment as
    // /proc/PID/cmdline, cwd and environ gave them, each left out where it could not be
    // read; on Windows its program, with the program's folder as the working folder.
    Launch launch;
};

// What end_browser found and did.
struct BrowserEnd {
    bool ran = false;     // some process of the browser ran
    bool forced = false;  // some was left once the wait for the browser to close ran out
    std::vector<MainProcess> main_processes;
};

// Whether any process of this user is the browser's now; ends nothing. Processes that have
// exited but are not yet gone do not count. None found (also when processes cannot be
// listed) is false.
bool browser_running(const BrowserIdentity& browser) noexcept;

// Ends the browser's processes of this user. First asks it to close, as a person closing
// its windows does (Windows: the system's taskkill without /f for each of its processes, by
// its id, which asks each window to close; Linux: SIGTERM to its main processes, or to every
// one of them where none shows as the main one), and waits up to `close_wait` for every one
// to exit. Then ends what is left by force and waits up to `exit_wait` more, since a
// process told to end still holds its files until it has really exited. Returns at once
// when none runs. Never fails: a browser that is not running, or a tool that cannot be
// started, is no error for the caller. What each main process ran is read before anything
// is ended.
BrowserEnd end_browser(const BrowserIdentity& browser,
                       std::chrono::milliseconds close_wait = browser_close_wait_limit,
                       std::chrono::milliseconds exit_wait = browser_exit_wait_limit) noexcept;

}  // namespace larkspan::platform
