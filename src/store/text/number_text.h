#pragma once

#include <cstdint>
#include <string>

namespace larkspan::store {

// Decimal digits with a comma between groups of three, e.g. "1,250", in every locale.
std::string group_thousands(std::uintmax_t value);

}  // namespace larkspan::store
