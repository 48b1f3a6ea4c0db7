#include "support/fake_view.h"

namespace larkspan::test {

void FakeView::show_progress(int percent) {
    progress = percent;
    progress_shown.push_back(percent);
}

void FakeView::clear_list() {
    rows.clear();
    selected.reset();  // as a real list loses its selection
}

void FakeView::click(WindowPresenter& app, Button button) {
    if (enabled_) {
        app.run(button);
    }
}

bool FakeView::request_close() {
    if (open && (!may_close || may_close())) {
        open = false;
    }
    return !open;
}

}  // namespace larkspan::test
