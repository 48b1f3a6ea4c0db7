#include "store/tree_copy.h"

#include "store/native_fs.h"
#include "store/number_text.h"
#include "store/overlap.h"
#include "store/tree_walk.h"

namespace larkspan::store {

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t files_per_status = 50;

}  // namespace

std::uintmax_t count_files(const fs::path& folder) {
    std::uintmax_t count = 0;
    walk_tree(folder, [&count](const auto&, const native::FolderScan& scan) {
        for (const auto& entry : scan.entries()) {
            count += entry.is_file() ? 1 : 0;
        }
    });
    return count;
}

void copy_with_progress(const fs::path& src, const fs::path& dst,
                        const ProgressCallback& progress_callback,
                        const StatusCallback& status_callback) {
    refuse_overlapping_copy(src, dst);
    native::remove_tree(dst);
    const std::uintmax_t total_files = count_files(src);
    std::uintmax_t copied_files = 0;
    native::make_folders(dst);

    walk_tree(src, [&](const fs::path& rel_path, const native::FolderScan& scan) {
        const native::TargetFolder target(rel_path == "." ? dst : dst / rel_path);
        const auto& entries = scan.entries();
        for (const auto& entry : entries) {
            if (!entry.is_file()) {
                target.create_subfolder(entry.name);
            }
        }
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (!entries[i].is_file()) {
                continue;
            }
            // A file that cannot be copied is skipped but still counts as done.
            native::copy_file_into(scan, i, target);
            ++copied_files;
            if (total_files > 0) {
                const double fraction =
                    static_cast<double>(copied_files) / static_cast<double>(total_files);
                progress_callback(static_cast<int>(fraction * 100.0));
            }
            if (copied_files % files_per_status == 0) {
                status_callback("Copied " + group_thousands(copied_files) + " of " +
                                group_thousands(total_files) + " files...");
            }
        }
    });
    progress_callback(100);
}

void remove_tree(const fs::path& path) noexcept {
    native::remove_tree(path);
}

}  // namespace larkspan::store
