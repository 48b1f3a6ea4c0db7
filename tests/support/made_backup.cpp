#include "support/made_backup.h"

#include "platform/local_time.h"
#include "store/backup/backup_copy.h"
#include "store/backup/backup_name.h"
#include "store/backup/manifest_file.h"
#include "store/fs/native_file_system.h"
#include "store/tree/content_hash.h"
#include "support/temp_dir.h"

namespace larkspan::test {

namespace fs = std::filesystem;

std::string backup_name_at(std::chrono::sys_seconds made) {
    return store::backup_folder_name(
        "Chrome", platform::local_time_at(std::chrono::system_clock::to_time_t(made)));
}

std::string back_up_at(const fs::path& data, const fs::path& backup_root,
                       std::chrono::sys_seconds made, const fs::path& link_from) {
    const std::string name = backup_name_at(made);
    fs::create_directories(backup_root);
    store::CopyOptions options;
    std::optional<store::Manifest> earlier;
    if (!link_from.empty()) {
        // Its records say what its files were before they were made read-only.
        earlier = store::read_manifest(store::native_file_system(), link_from).manifest;
        options.link_from = link_from;
        options.link_records = earlier ? &*earlier : nullptr;
    }
    store::copy_as_backup(
        store::native_file_system(), data, backup_root / name, made,
        [](const store::CopyProgress&) {}, options);
    return name;
}

void write_made_manifest(const fs::path& backup, std::chrono::sys_seconds made) {
    fs::create_directories(backup);
    store::write_manifest(store::native_file_system(), backup, {}, made);
}

void write_first_version_manifest(const fs::path& backup) {
    write_file(backup / store::manifest_name(),
               "larkspan-manifest 1\nfiles 0\nbytes 0\nlist-bytes 0\nlist-xxh3-128 " +
                   store::hash_text(store::hash_of(std::span<const char>())) + "\n\n");
}

}  // namespace larkspan::test
