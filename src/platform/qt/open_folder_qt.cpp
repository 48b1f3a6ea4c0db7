#include <QDesktopServices>
#include <QUrl>
#include <stdexcept>

#include "platform/open_folder.h"
#include "platform/qt/path_text.h"

namespace larkspan::platform {

void open_folder(const std::filesystem::path& folder) {
    // Handed over as a file URL: the desktop's handler never sees it as command text.
    const QUrl url = QUrl::fromLocalFile(to_qstring(std::filesystem::absolute(folder)));
    if (!QDesktopServices::openUrl(url)) {
        throw std::runtime_error(
            "The desktop has no file browser to show the folder, or it failed to start.");
    }
}

}  // namespace larkspan::platform
