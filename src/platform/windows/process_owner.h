#pragma once

// Windows only: the user a process runs as. This process's user, by the identifier and the
// name the system's tools take; and which running processes belong to that user, so a wait
// for the browser to exit is not held up by processes the user could not end anyway.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace larkspan::platform {

// The security identifier of this process's user, as text ("S-1-5-21-..."): what a
// scheduled task names to run as that user, whatever the account is called. Throws
// std::system_error when it cannot be read.
std::wstring current_user_sid();

// The account name of this process's user ("alice"). Throws std::system_error.
std::wstring current_user_name();

// Whether process `process_id` runs under the same user account as this process. A
// process that cannot be opened or queried counts as someone else's.
bool runs_as_current_user(DWORD process_id) noexcept;

// The ids of the running processes whose image name is `image_name` (compared without
// regard to case) and which `belongs` accepts. Empty when the processes cannot be listed.
std::vector<DWORD> processes_named(const wchar_t* image_name,
                                   const std::function<bool(DWORD)>& belongs);

}  // namespace larkspan::platform
