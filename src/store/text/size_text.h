#pragma once

#include <cstdint>
#include <string>

namespace larkspan::store {

// The size text: one decimal digit and the largest unit (B, KB, MB, GB, TB, PB) under
// which the value is below 1024, e.g. "1.5 KB". The same in every locale.
std::string format_size(std::uintmax_t num_bytes);

}  // namespace larkspan::store
