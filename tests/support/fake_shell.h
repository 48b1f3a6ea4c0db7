#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "core/shell.h"
#include "support/hold_point.h"

namespace larkspan::test {

// Stands in for the browser and the file browser. Ending the browser can be held, to keep a
// job running while a test looks at the window.
class FakeShell final : public Shell {
  public:
    void end() override;
    bool running() override { return false; }
    void open_folder(const std::filesystem::path& folder) override;

    void hold_browser() { ending_.hold(); }
    void release_browser() { ending_.release(); }
    // True once a job is waiting in end() (held).
    bool browser_end_waiting() const { return ending_.waiting(); }

    std::atomic<int> browser_ends{0};
    std::vector<std::filesystem::path> opened;
    std::optional<std::string> open_failure;

  private:
    HoldPoint ending_;
};

}  // namespace larkspan::test
