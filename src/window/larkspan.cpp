#include "window/larkspan.h"

#include <QWidget>

#include "jobs/ui_queue.h"
#include "platform/qt/dialogs.h"
#include "platform/qt/path_text.h"
#include "store/failure.h"
#include "store/folder_size.h"
#include "store/location_file.h"
#include "store/locations.h"
#include "window/close_guard.h"
#include "window/size_summer.h"

namespace larkspan {

namespace fs = std::filesystem;

Larkspan::Larkspan(QWidget& root, Dialogs& dialogs, Shell& shell)
    : root(root),
      chrome_dir(store::get_chrome_user_data_dir()),
      backup_root(load_backup_location()),
      path_var(to_qstring(backup_root)),
      dialogs_(dialogs),
      shell_(shell),
      ui_queue_(std::make_unique<UiQueue>()),
      close_guard_(std::make_unique<CloseGuard>([this] { return may_close(); })),
      size_summer_(std::make_unique<SizeSummer>(
          [](const fs::path& folder, std::stop_token stop) {
              return store::folder_size_bytes(folder, std::move(stop));
          },
          [this](std::uint64_t generation, std::size_t index, std::uintmax_t size) {
              post([this, generation, index, size] { add_row(generation, index, size); });
          })) {
    root.setWindowTitle(QString::fromUtf8(APP_TITLE));
    root.resize(WINDOW_WIDTH, WINDOW_HEIGHT);
    root.setMinimumSize(WINDOW_WIDTH, WINDOW_HEIGHT);
    root.installEventFilter(close_guard_.get());

    // A backup root that cannot be made or read (a drive that is gone, a plain file in
    // the way, a read-only program folder) must not keep the window from opening: the
    // user is told, the list stays empty, and Set Location can pick another place. The
    // location file is left as it is.
    std::optional<std::string> failure;
    try {
        store::ensure_folder(backup_root);
    } catch (...) {
        failure = store::describe_current_failure();
    }
    build_ui();
    if (!failure) {
        try {
            refresh_backup_list();
        } catch (...) {
            failure = store::describe_current_failure();
        }
    }
    if (failure) {
        // Shown once the window is up, so the box has the window behind it.
        post([this, folder = to_qstring(backup_root), description = from_utf8(*failure)] {
            dialogs_.show_error(QStringLiteral("Error"),
                                QStringLiteral("Could not use the backup folder:\n\n") + folder +
                                    QStringLiteral("\n\n") + description +
                                    QStringLiteral("\n\nChoose another place with Set Location."));
        });
    }
}

Larkspan::~Larkspan() {
    size_summer_.reset();
    stop_requested_ = true;
    if (worker_.joinable()) {
        worker_.join();
    }
    root.removeEventFilter(close_guard_.get());
}

fs::path Larkspan::load_backup_location() const {
    const fs::path settings_file = store::get_backup_location_file();
    const fs::path default_path = store::get_default_backup_root();
    return store::read_backup_location(settings_file, default_path);
}

void Larkspan::save_backup_location(const fs::path& path) const {
    store::write_backup_location(store::get_backup_location_file(), path);
}

bool Larkspan::attempt(const std::function<void()>& step, const QString& title,
                       const QString& sentence) {
    try {
        step();
        return true;
    } catch (...) {
        dialogs_.show_error(title, sentence + QStringLiteral("\n\n") +
                                       from_utf8(store::describe_current_failure()));
        return false;
    }
}

}  // namespace larkspan
