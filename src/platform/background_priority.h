#pragma once

namespace larkspan::platform {

// Lowers this process to background priority for the processor and the disk, so a run
// nobody started by hand never slows the user's work. Linux: the lowest nice value and
// the idle I/O class; these hold per thread, so call it on the main thread before any
// other thread starts, and every thread started later has them too. Windows: the
// process's background mode (lower processor, disk and memory priority), or where that
// mode is unknown, the idle priority class (the processor's only). For the rest
// of the process's life; throws std::system_error when the system refuses, which a
// caller may take as "runs at normal priority" and go on.
void enter_background_priority();

}  // namespace larkspan::platform
