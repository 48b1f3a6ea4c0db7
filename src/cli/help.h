#pragma once

#include <optional>
#include <string>

#include "cli/arguments.h"

namespace larkspan::cli {

// What `larkspan --help` prints, or `larkspan COMMAND --help` for `command`.
std::string help_text(std::optional<Command> command);

// What `larkspan --version` prints.
std::string version_text();

// The hint after a usage error: where to read how it goes.
std::string usage_hint(std::optional<Command> command);

}  // namespace larkspan::cli
