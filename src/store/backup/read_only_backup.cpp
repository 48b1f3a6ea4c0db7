/*
 * Takes the write bits off a copy's folders, and later reads such bits to tell a backup that lost
 * its manifest from one that never had any. Taking them off throws at the first failure, with the
 * folders before it already changed. Looking for them answers no when the folder itself cannot be
 * read or listed.
 */
#include "store/backup/read_only_backup.h"

#include "store/fs/permission_bits.h"

namespace larkspan::store {

namespace fs = std::filesystem;

void make_folders_read_only(FileSystem& fs, const fs::path& top,
                            std::span<const PathText> folders) {
    const auto make_read_only = [&fs](const fs::path& path) {
        const auto folder = fs.open_folder(path, false);
        if (!folder) {
            throw fs::filesystem_error("cannot open folder", path, folder.error());
        }
        const auto info = fs.status(path, false);
        if (!info) {
            throw fs::filesystem_error("cannot read", path, info.error());
        }
        if (const std::error_code error = fs.set_bits(**folder, read_only_bits(info->bits))) {
            throw fs::filesystem_error("cannot make read-only", path, error);
        }
    };
    make_read_only(top);
    for (const PathText& folder : folders) {
        make_read_only(top / fs::path(folder));
    }
}

bool shows_made_read_only(FileSystem& fs, const fs::path& path, bool named) {
    const auto top = fs.status(path, true);
    if (!top || top->kind == EntryKind::file) {
        return false;
    }
    if (!lets_anyone_write(top->bits)) {
        return true;
    }
    if (!named) {
        return false;
    }
    const auto folder = fs.open_folder(path, true);
    if (!folder) {
        return false;
    }
    const auto entries = fs.list(**folder);
    if (!entries) {
        return false;
    }
    bool any = false;
    for (const Entry& entry : *entries) {
        if (!entry.is_file()) {
            continue;
        }
        const auto info =
            entry.info ? Result<FileInfo>(*entry.info) : fs.status(**folder, entry.name, false);
        // A file that cannot be read, or is not a regular one, counts neither for nor against.
        if (!info || !info->regular) {
            continue;
        }
        if (lets_anyone_write(info->bits)) {
            return false;
        }
        any = true;
    }
    // Two read-only files give yes; an empty top, or one that holds only folders, gives no.
    return any;
}

ManifestRead read_backup_manifest(FileSystem& fs, const Backup& backup) {
    ManifestRead read = read_manifest(fs, backup.path);
    // The marks count only for a missing manifest: one read as damaged keeps its own problem.
    if (read.state.kind == ManifestState::Kind::missing &&
        shows_made_read_only(fs, backup.path, backup.made_by_program())) {
        read.state = {ManifestState::Kind::damaged, ManifestProblem::missing, {}};
    }
    return read;
}

}  // namespace larkspan::store
