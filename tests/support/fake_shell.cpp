#include "support/fake_shell.h"

#include <stdexcept>

namespace larkspan::test {

class ShellBrowser final : public Browser {
  public:
    ShellBrowser(FakeShell& shell, FoundBrowser found) : shell_(shell), found_(std::move(found)) {}

    void end() override {
        ++shell_.browser_ends;
        {
            const std::lock_guard lock(shell_.mutex_);
            shell_.ended_.emplace_back(found_.browser->id);
        }
        shell_.ending_.pass();
    }
    bool running() override { return false; }
    void reopen() override { ++shell_.browser_reopens; }

  private:
    FakeShell& shell_;
    FoundBrowser found_;
};

std::unique_ptr<Browser> FakeShell::browser(const FoundBrowser& found) {
    return std::make_unique<ShellBrowser>(*this, found);
}

std::vector<std::string> FakeShell::ended_ids() const {
    const std::lock_guard lock(mutex_);
    return ended_;
}

void FakeShell::open_folder(const std::filesystem::path& folder) {
    opened.push_back(folder);
    if (open_failure) {
        throw std::runtime_error(*open_failure);
    }
}

}  // namespace larkspan::test
