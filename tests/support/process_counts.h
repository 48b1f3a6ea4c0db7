#pragma once

#include <cstddef>

namespace larkspan::test {

// The threads of this process.
std::size_t thread_count();
// The open file descriptors (handles on Windows) of this process.
std::size_t open_handle_count();

}  // namespace larkspan::test
