#include "support/fake_shell.h"

#include <chrono>
#include <stdexcept>

namespace larkspan::test {

void FakeShell::end_browser() {
    ++browser_ends;
    std::unique_lock lock(mutex_);
    waiting_ = held_;
    // Bounded, so a test that forgets to release cannot hang forever.
    released_.wait_for(lock, std::chrono::seconds(30), [this] { return !held_; });
    waiting_ = false;
}

void FakeShell::open_folder(const std::filesystem::path& folder) {
    opened.push_back(folder);
    if (open_failure) {
        throw std::runtime_error(*open_failure);
    }
}

void FakeShell::hold_browser() {
    const std::lock_guard lock(mutex_);
    held_ = true;
}

void FakeShell::release_browser() {
    {
        const std::lock_guard lock(mutex_);
        held_ = false;
    }
    released_.notify_all();
}

}  // namespace larkspan::test
