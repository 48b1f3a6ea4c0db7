#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "core/browser_kinds.h"
#include "core/job.h"
#include "platform/browser_processes.h"

namespace larkspan {

// What the window asks of the rest of the system: a browser to end and start again (on a
// worker thread) and showing a folder in the file browser. Behind an interface so tests can
// stand in for both.
class Shell {
  public:
    virtual ~Shell() = default;
    // The browser `found`, for one job: made on the UI thread, then ended and reopened on
    // the job's worker.
    virtual std::unique_ptr<Browser> browser(const FoundBrowser& found) = 0;
    // Shows `folder` in the system's file browser; throws with a readable reason. UI thread.
    virtual void open_folder(const std::filesystem::path& folder) = 0;
};

// A browser found here, through the platform layer: its processes of this user
// (identity_of), closed gently first; what it ended is started again as it ran
// (reopen_launches).
class SystemBrowser final : public Browser {
  public:
    explicit SystemBrowser(FoundBrowser found);
    void end() override;
    bool running() override;
    void reopen() override;

  private:
    FoundBrowser found_;
    platform::BrowserIdentity identity_;
    std::optional<platform::BrowserEnd> ended_;
};

// The system's browsers and file browser.
class SystemShell final : public Shell {
  public:
    std::unique_ptr<Browser> browser(const FoundBrowser& found) override;
    void open_folder(const std::filesystem::path& folder) override;
};

}  // namespace larkspan
