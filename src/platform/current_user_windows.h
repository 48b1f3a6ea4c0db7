#pragma once

// Windows only: who runs this process.
#include <string>

namespace larkspan::platform {

// The security identifier of this process's user, as text ("S-1-5-21-..."): what a
// scheduled task names to run as that user, whatever the account is called. Throws
// std::system_error when it cannot be read.
std::wstring current_user_sid();

// The account name of this process's user ("alice"). Throws std::system_error.
std::wstring current_user_name();

}  // namespace larkspan::platform
