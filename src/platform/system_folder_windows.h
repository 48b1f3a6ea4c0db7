#pragma once

// Windows only: where the system's own programs are.
#include <filesystem>

namespace larkspan::platform {

// The system folder (System32), from the system itself, never from PATH or the
// environment; empty when the system cannot tell. Start the system's tools by their
// full path under it, so no program of the same name elsewhere is started instead.
std::filesystem::path system_folder();

}  // namespace larkspan::platform
