#include "support/fake_view.h"

#include <algorithm>

#include "look/button_looks.h"

namespace larkspan::test {

void FakeView::set_button_enabled(Button button, bool enabled) {
    enabled_[static_cast<std::size_t>(button)] = enabled;
}

void FakeView::show_progress(int percent) {
    progress = percent;
    progress_shown.push_back(percent);
}

void FakeView::clear_list() {
    rows.clear();
    selected.reset();  // as a real list loses its selection
}

void FakeView::click(Larkspan& app, Button button) {
    if (!enabled(button)) {
        return;
    }
    for (const auto& design : BUTTONS) {
        if (design.button == button) {
            (app.*design.command)();
        }
    }
}

bool FakeView::request_close() {
    if (open && (!may_close || may_close())) {
        open = false;
    }
    return !open;
}

bool FakeView::all_enabled(bool state) const {
    return std::all_of(enabled_.begin(), enabled_.end(), [state](bool e) { return e == state; });
}

}  // namespace larkspan::test
