#include "core/skipped_text.h"

#include "store/number_text.h"
#include "store/path_text.h"

namespace larkspan {

namespace {

// How many skipped files a box names; the rest are counted or left out.
constexpr std::size_t skipped_files_named = 20;

}  // namespace

std::string files_text(std::size_t count) {
    return store::group_thousands(count) + (count == 1 ? " file" : " files");
}

std::string skipped_lines(const std::vector<store::SkippedFile>& skipped, bool count_rest) {
    std::string text;
    for (std::size_t i = 0; i < skipped.size() && i < skipped_files_named; ++i) {
        text += "\n" + store::display_path(skipped[i].path, 120) + ": " + skipped[i].reason;
    }
    if (count_rest && skipped.size() > skipped_files_named) {
        text += "\n... and " + files_text(skipped.size() - skipped_files_named) + " more.";
    }
    return text;
}

}  // namespace larkspan
