#pragma once

// Windows only: which running processes belong to this user, so a wait for the browser to
// exit is not held up by processes the user could not end anyway.
#include <windows.h>

#include <functional>
#include <vector>

namespace larkspan::platform {

// Whether process `process_id` runs under the same user account as this process. A
// process that cannot be opened or queried counts as someone else's.
bool runs_as_current_user(DWORD process_id) noexcept;

// The ids of the running processes whose image name is `image_name` (compared without
// regard to case) and which `belongs` accepts. Empty when the processes cannot be listed.
std::vector<DWORD> processes_named(const wchar_t* image_name,
                                   const std::function<bool(DWORD)>& belongs);

}  // namespace larkspan::platform
