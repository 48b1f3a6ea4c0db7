#pragma once

#include <filesystem>

#include "core/operations.h"

namespace larkspan {

// What the window asks of the rest of the system: ending the browser (on a worker thread)
// and showing a folder in the file browser. Behind an interface so tests can stand in for
// both.
class Shell : public BrowserEnder {
  public:
    // Shows `folder` in the system's file browser; throws with a readable reason. UI thread.
    virtual void open_folder(const std::filesystem::path& folder) = 0;
};

// The real one, through the platform layer.
class SystemShell final : public Shell {
  public:
    void end_browser() override;
    void open_folder(const std::filesystem::path& folder) override;
};

}  // namespace larkspan
