#include <QListWidget>

#include "platform/qt/path_text.h"
#include "store/catalogue.h"
#include "store/folder_size.h"
#include "window/larkspan.h"

namespace larkspan {

namespace fs = std::filesystem;

std::vector<store::BackupFolder> Larkspan::get_backup_folders() const {
    return store::list_backup_folders(backup_root);
}

void Larkspan::refresh_backup_list() {
    listbox->clear();
    shown_names_.clear();
    for (const auto& folder : get_backup_folders()) {
        const auto size = store::folder_size_bytes(folder.path);
        listbox->addItem(from_utf8(store::list_entry(folder.name, size)));
        shown_names_.push_back(folder.name);
    }
}

std::optional<fs::path> Larkspan::get_selected_backup_path() {
    const QModelIndexList selected = listbox->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    const auto row = static_cast<std::size_t>(selected.front().row());
    if (row >= shown_names_.size()) {
        return std::nullopt;
    }
    // The row stands for the folder it shows, never for whatever now sits at its
    // position: folders may have come or gone on disk since the list was drawn.
    const fs::path name = shown_names_[row];
    for (const auto& folder : get_backup_folders()) {
        if (folder.name == name) {
            return folder.path;
        }
    }
    refresh_backup_list();
    return std::nullopt;
}

std::optional<fs::path> Larkspan::get_latest_backup_path() const {
    const auto folders = get_backup_folders();
    if (folders.empty()) {
        return std::nullopt;
    }
    return folders.front().path;
}

}  // namespace larkspan
