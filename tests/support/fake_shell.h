#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/shell.h"
#include "support/hold_point.h"

namespace larkspan::test {

// Stands in for the browsers and the file browser: every browser a job ends is counted
// here. Ending the browser can be held, to keep a job running while a test looks at the
// window.
class FakeShell final : public Shell {
  public:
    std::unique_ptr<Browser> browser(const FoundBrowser& found) override;
    void open_folder(const std::filesystem::path& folder) override;

    void hold_browser() { ending_.hold(); }
    void release_browser() { ending_.release(); }
    // True once a job is waiting in end() (held).
    bool browser_end_waiting() const { return ending_.waiting(); }

    // The ids of the browsers ended, in turn; on the job's thread, read once it is idle.
    std::vector<std::string> ended_ids() const;

    std::atomic<int> browser_ends{0};
    std::atomic<int> browser_reopens{0};
    std::vector<std::filesystem::path> opened;
    std::optional<std::string> open_failure;

  private:
    friend class ShellBrowser;
    HoldPoint ending_;
    mutable std::mutex mutex_;
    std::vector<std::string> ended_;
};

}  // namespace larkspan::test
