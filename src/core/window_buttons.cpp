/*
 * Maps each button of the window to the presenter command that carries it out.
 */
#include "core/view.h"
#include "core/window_presenter.h"

namespace larkspan {

// No busy check is made here, since commands such as backup and delete_selected make their own.
// The switch has no default, which lets a compiler warn when a new button has no case.
void WindowPresenter::run(Button button) {
    switch (button) {
        case Button::backup:
            backup();
            return;
        case Button::restore_selected:
            restore_selected();
            return;
        case Button::restore_latest:
            restore_latest();
            return;
        case Button::delete_selected:
            delete_selected();
            return;
        case Button::open_backup:
            open_backup_folder();
            return;
        case Button::set_location:
            set_backup_location();
            return;
        case Button::reset_location:
            reset_backup_location();
            return;
        case Button::export_bookmarks:
            export_bookmarks();
            return;
    }
}

}  // namespace larkspan
