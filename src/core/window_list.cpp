#include "core/view.h"
#include "core/window_presenter.h"
#include "store/backup/catalogue.h"
#include "store/backup/totals_thread.h"
#include "store/fs/whole_paths.h"

namespace larkspan {

namespace fs = std::filesystem;

void WindowPresenter::post_list_refresh() {
    post([this] {
        attempt([this] { refresh_backup_list(); }, text::error_title, text::cannot_read_root);
    });
}

void WindowPresenter::refresh_backup_list() {
    std::vector<store::Backup> folders;
    try {
        // Checked first (nothing is made inside the data folder), then made and listed.
        service_.prepare_root();
        folders = service_.list();
    } catch (...) {
        show_backups({});  // rows of an older redraw must not come
        throw;
    }
    show_backups(std::move(folders));
}

void WindowPresenter::show_backups(std::vector<store::Backup> folders) {
    view_.clear_list();
    // The selection goes with the rows, and what was read for it.
    ++contents_request_;
    view_.show_backup_contents(text::no_backup_selected);
    listed_names_.clear();
    shown_rows_ = 0;
    const std::uint64_t generation = ++list_generation_;
    std::vector<fs::path> paths;
    for (auto& folder : folders) {
        paths.push_back(std::move(folder.path));
        listed_names_.push_back(std::move(folder.name));
    }
    totals_->request(generation, std::move(paths));
}

bool WindowPresenter::list_complete() const {
    return shown_rows_ == listed_names_.size();
}

void WindowPresenter::add_row(std::uint64_t generation, std::size_t index,
                              const store::BackupTotals& totals) {
    // Sizes come in catalogue order; anything from a superseded redraw is dropped.
    if (generation != list_generation_ || index != shown_rows_ || index >= listed_names_.size()) {
        return;
    }
    view_.append_row(text::list_row(listed_names_[index], totals));
    ++shown_rows_;
}

std::optional<store::Backup> WindowPresenter::get_selected_backup() {
    const std::optional<std::size_t> row = view_.selected_row();
    if (!row || *row >= shown_rows_) {
        return std::nullopt;
    }
    // The row stands for the folder it shows, never for whatever now sits at its
    // position: folders may have come or gone on disk since the list was drawn.
    service_.prepare_root();
    if (auto backup = service_.find(listed_names_[*row])) {
        return backup;
    }
    refresh_backup_list();
    return std::nullopt;
}

std::optional<store::Backup> WindowPresenter::get_latest_backup() const {
    service_.prepare_root();
    auto folders = service_.list();
    if (folders.empty()) {
        return std::nullopt;
    }
    return std::move(folders.front());
}

}  // namespace larkspan
