#pragma once

#include <filesystem>

namespace larkspan {

// What the core asks of the rest of the system: ending the browser and showing a folder
// in the file browser. Behind an interface so tests can stand in for both.
class Shell {
  public:
    virtual ~Shell() = default;

    // Ends the browser's processes and waits for them (bounded); never fails. Called on a
    // worker thread.
    virtual void end_browser() = 0;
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
