#pragma once

#include <filesystem>

#include "core/job.h"

namespace larkspan {

// What the window asks of the rest of the system: the browser (ended on a worker thread)
// and showing a folder in the file browser. Behind an interface so tests can stand in for
// both.
class Shell : public Browser {
  public:
    // Shows `folder` in the system's file browser; throws with a readable reason. UI thread.
    virtual void open_folder(const std::filesystem::path& folder) = 0;
};

// The system's browser, through the platform layer.
class SystemBrowser final : public Browser {
  public:
    void end() override;
    bool running() override;
};

// The system's browser and file browser.
class SystemShell final : public Shell {
  public:
    void end() override;
    bool running() override;
    void open_folder(const std::filesystem::path& folder) override;
};

}  // namespace larkspan
