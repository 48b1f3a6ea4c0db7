#pragma once

// The window's taskbar button beyond its title and icon: a job's progress, as the
// shell's own copies show theirs, and a call for the user's attention.
#include <windows.h>
// After windows.h, which it needs.
#include <shobjidl.h>

#include "win32/com.h"

namespace larkspan::win32 {

class Taskbar {
  public:
    virtual ~Taskbar() = default;

    // The shell has made the window's taskbar button; what was shown before is shown again.
    virtual void button_created() = 0;
    // A job's progress, 0 to 100, in the normal state.
    virtual void show_progress(int percent) = 0;
    // A failed job: the error state, the bar full.
    virtual void show_failure() = 0;
    // No progress at all.
    virtual void clear() = 0;
    // Flashes the button until the window comes to the front.
    virtual void flash_until_active() = 0;
};

// The shell's taskbar (ITaskbarList3) and FlashWindowEx for `window`. Where the shell
// offers no taskbar list (older systems, Wine, COM not set up on this thread), the
// progress is not shown and nothing fails.
class ShellTaskbar final : public Taskbar {
  public:
    explicit ShellTaskbar(HWND window) : window_(window) {}

    // The message the shell sends each window once its taskbar button exists.
    static UINT button_created_message();

    void button_created() override;
    void show_progress(int percent) override;
    void show_failure() override;
    void clear() override;
    void flash_until_active() override;

  private:
    void apply() const;

    const HWND window_;
    ComPtr<ITaskbarList3> list_;
    TBPFLAG state_ = TBPF_NOPROGRESS;
    int percent_ = 0;
};

}  // namespace larkspan::win32
