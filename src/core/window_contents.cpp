/*
 * Shows what the selected backup holds and exports bookmarks from it. Each change of selection
 * starts a reader thread with its own copy of the service, and the finished text is posted back to
 * the UI thread, where a request number decides whether it is still wanted. The export instead
 * runs step by step within the command, asking for a profile and a file first.
 */
#include "core/dialogs.h"
#include "core/view.h"
#include "core/window_presenter.h"
#include "store/text/path_text.h"

namespace larkspan {

namespace fs = std::filesystem;

void WindowPresenter::selection_changed() {
    // Raised before the row is looked at, so clearing the selection also outdates an answer still
    // on its way.
    const std::uint64_t request = ++contents_request_;
    const std::optional<std::size_t> row = view_.selected_row();
    if (!row || *row >= shown_rows_) {
        view_.show_backup_contents(text::no_backup_selected);
        return;
    }
    try {
        // The one before is superseded: its answer is dropped, and it is let end first.
        contents_reader_ = std::jthread([this, service = service_, name = listed_names_[*row],
                                         request](std::stop_token stop) {
            std::string panel;
            try {
                const auto backup = service.find(name);
                panel = backup ? text::contents_panel(service.contents(*backup), service.browser())
                               : std::string(text::no_selection.text);
            } catch (...) {
                // Caught inside the thread, since an exception leaving it would end the program;
                // the failure becomes the panel's text.
                panel = text::cannot_read_backup + (" " + text::describe_current_failure());
            }
            if (!stop.stop_requested()) {
                post([this, request, panel] {
                    // The stop check above cannot catch an answer already queued when the
                    // selection moves. If request 4 is posted and the next selection makes the
                    // count 5, 4 is dropped here and the newer text stays.
                    if (request == contents_request_) {
                        view_.show_backup_contents(panel);
                    }
                });
            }
        });
    } catch (const std::system_error&) {
        // No thread to be had: the panel says nothing of it, and everything else works.
        view_.show_backup_contents(text::no_backup_selected);
    }
}

void WindowPresenter::export_bookmarks() {
    if (busy_) {
        return;
    }
    const auto backup = find_backup([this] { return get_selected_backup(); }, text::no_selection);
    if (!backup) {
        return;
    }
    attempt(
        [&] {
            const auto& profiles = service_.contents(*backup).summary.profiles;
            // Stays empty when the backup lists no profiles. "Default" below then serves only the
            // suggested file name, while the export itself is given no profile.
            std::optional<std::string> profile;
            if (profiles.size() > 1) {
                std::vector<std::string> choices;
                for (const auto& each : profiles) {
                    choices.push_back(text::profile_label(each) + " (" + each.folder + ")");
                }
                const auto answer = dialogs_.choose(text::export_bookmarks_title,
                                                    text::export_choice_question, choices);
                // No answer and an index past the list both end the command with nothing written.
                if (!answer || *answer >= profiles.size()) {
                    return;
                }
                // The folder is passed on, not the label, as two profiles may share a name.
                profile = profiles[*answer].folder;
            } else if (profiles.size() == 1) {
                profile = profiles.front().folder;
            }
            const auto file = dialogs_.pick_save_file(
                text::export_bookmarks_title, store::path_from_utf8(text::bookmarks_file_name(
                                                  *backup, profile.value_or("Default"))));
            if (!file) {
                return;
            }
            // The dialog asked before an existing file is replaced.
            const ProfileBookmarks exported =
                service_.export_bookmarks(*backup, profile, *file, true);
            status_var_.set(
                text::bookmarks_exported(browser_files::link_count(exported.tree), *file));
        },
        text::export_bookmarks_title, text::cannot_export_bookmarks);
}

}  // namespace larkspan
