#include "support/fake_shell.h"

#include <stdexcept>

namespace larkspan::test {

void FakeShell::end() {
    ++browser_ends;
    ending_.pass();
}

void FakeShell::open_folder(const std::filesystem::path& folder) {
    opened.push_back(folder);
    if (open_failure) {
        throw std::runtime_error(*open_failure);
    }
}

}  // namespace larkspan::test
