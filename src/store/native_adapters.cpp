// The store's calls as the jobs make them today, without a file system: each runs on the
// native one. They go once the jobs pass a FileSystem themselves.
#include "store/folders.h"
#include "store/hooked_file_system.h"
#include "store/native_file_system.h"
#include "store/native_fs.h"
#include "store/small_file.h"
#include "store/staged_restore.h"
#include "store/tree_copy.h"
#include "store/tree_walk.h"
#include "store/work_folders.h"

namespace larkspan::store {

namespace fs = std::filesystem;

std::uintmax_t count_files(const fs::path& folder) {
    return count_files(native_file_system(), folder, worker_count());
}

std::uintmax_t size_to_copy(const fs::path& src, const fs::path& earlier, std::stop_token stop) {
    return size_to_copy(native_file_system(), src, earlier, std::move(stop));
}

bool has_any_file(const fs::path& folder) {
    return has_any_file(native_file_system(), folder);
}

std::vector<SkippedFile> copy_with_progress(const fs::path& src, const fs::path& dst,
                                            const ProgressCallback& progress_callback,
                                            const StatusCallback& status_callback,
                                            const CopyOptions& options) {
    if (!options.fault && !options.link_fault && !options.list_fault) {
        return copy_with_progress(native_file_system(), src, dst, progress_callback,
                                  status_callback, options);
    }
    const auto hooked = hooked_file_system(native_file_system(), src, dst, options);
    return copy_with_progress(*hooked, src, dst, progress_callback, status_callback, options);
}

void remove_tree(const fs::path& path) noexcept {
    remove_tree(native_file_system(), path);
}

StagedRestore::StagedRestore(const fs::path& data_folder)
    : StagedRestore(native_file_system(), data_folder) {}

Recovery recover_restore(const fs::path& data_folder) noexcept {
    return recover_restore(native_file_system(), data_folder);
}

UnfinishedBackup::UnfinishedBackup(const fs::path& backup_root)
    : UnfinishedBackup(native_file_system(), backup_root) {}

void remove_leftovers(const fs::path& backup_root) noexcept {
    remove_leftovers(native_file_system(), backup_root);
}

void delete_backup(const fs::path& folder) {
    delete_backup(native_file_system(), folder);
}

void native::replace_file_content(const fs::path& file, std::string_view bytes) {
    store::replace_file_content(native_file_system(), file, bytes);
}

}  // namespace larkspan::store
