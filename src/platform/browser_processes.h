#pragma once

#include <chrono>

// The browser's running processes of this user: whether any runs, and ending them.
namespace larkspan::platform {

// How long kill_chrome waits for ended processes to exit and let go of their files.
inline constexpr std::chrono::seconds browser_exit_wait_limit{10};

// Forcibly ends every running browser process of this user, then waits (at most
// browser_exit_wait_limit) until none is left, because a process that was told to end
// still holds its files until it has really exited. Returns at once when none runs.
// Never fails: a browser that is not running, or a tool that cannot be started, is
// no error for the caller.
//
// Windows: runs the system's taskkill with "/f", "/im", "chrome.exe", without a console
// window and with its output discarded. Elsewhere: ends the processes named "chrome".
void kill_chrome() noexcept;

// Whether any browser process of this user runs now, by the same names and owner as
// kill_chrome; ends nothing. Processes that have exited but are not yet gone do not
// count. None found (also when processes cannot be listed) is false.
bool browser_running() noexcept;

}  // namespace larkspan::platform
