#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/shell.h"

namespace larkspan::test {

// Stands in for the browser and the file browser. end_browser can be held, to keep a job
// running while a test looks at the window.
class FakeShell final : public Shell {
  public:
    ~FakeShell() override { release_browser(); }

    void end_browser() override;
    void open_folder(const std::filesystem::path& folder) override;

    void hold_browser();
    void release_browser();
    // True once a job is waiting in end_browser (held).
    bool browser_end_waiting() const { return waiting_; }

    std::atomic<int> browser_ends{0};
    std::vector<std::filesystem::path> opened;
    std::optional<std::string> open_failure;

  private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false;
    std::atomic<bool> waiting_{false};
};

}  // namespace larkspan::test
