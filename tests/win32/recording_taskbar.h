#pragma once

#include <string>
#include <vector>

#include "win32/taskbar.h"

namespace larkspan::test {

// The taskbar button as the window drives it, recorded: "progress N", "failure", "clear",
// "flash". When the shell made the button is not recorded.
class RecordingTaskbar final : public win32::Taskbar {
  public:
    void button_created() override {}
    void show_progress(int percent) override {
        calls.push_back("progress " + std::to_string(percent));
    }
    void show_failure() override { calls.push_back("failure"); }
    void clear() override { calls.push_back("clear"); }
    void flash_until_active() override { calls.push_back("flash"); }

    std::vector<std::string> calls;
};

}  // namespace larkspan::test
