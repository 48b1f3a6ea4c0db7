#include "store/tree/unchanged_link.h"

#include "store/fs/permission_bits.h"

namespace larkspan::store {

namespace {

// `entry` as the copy reads it: what the listing told where it told it, else a look
// through a link.
// Its bits are those a copy of it carries, as a copy records them.
std::optional<FileInfo> source_info(FileSystem& fs, const Folder& from, const Entry& entry) {
    std::optional<FileInfo> info = entry.info;
    if (!info) {
        auto looked = fs.status(from, entry.name, true);
        if (!looked) {
            return std::nullopt;
        }
        info = *looked;
    }
    info->bits = carried_bits(info->bits);
    return info;
}

// A file system that keeps whole seconds only stores no fraction at all.
bool same_time(const FileTime& earlier, const FileTime& source) {
    return earlier.seconds == source.seconds &&
           (earlier.nanoseconds == source.nanoseconds || earlier.nanoseconds == 0);
}

std::optional<FileOutcome> unchanged_as(FileSystem& fs, const FileInfo& source, const Entry& entry,
                                        const PathText& rel_path, const EarlierFolder& earlier) {
    if (!source.regular) {
        return std::nullopt;
    }
    // What the earlier file was when it was copied: its record's word, or itself.
    const FileRecord* recorded = nullptr;
    if (earlier.records != nullptr) {
        recorded = earlier.records->find(rel_path);
        if (recorded == nullptr || recorded->size != source.size || recorded->bits != source.bits ||
            !same_time(recorded->modified, source.times.modified)) {
            return std::nullopt;
        }
    }
    const auto now = fs.status(earlier.folder, entry.name, false);
    if (!now || !now->regular || lets_anyone_write(now->bits) || now->size != source.size ||
        !same_time(now->times.modified, source.times.modified) ||
        (recorded == nullptr && now->bits != source.bits)) {
        return std::nullopt;
    }
    FileOutcome outcome{FileOutcome::Kind::linked, {}, false, source.size};
    outcome.modified = source.times.modified;
    outcome.bits = source.bits;
    if (recorded != nullptr) {
        outcome.hash = recorded->hash;
    }
    return outcome;
}

}  // namespace

std::optional<FileOutcome> unchanged_in(FileSystem& fs, const Folder& from, const Entry& entry,
                                        const PathText& rel_path, const EarlierFolder& earlier) {
    const auto source = source_info(fs, from, entry);
    if (!source) {
        return std::nullopt;
    }
    return unchanged_as(fs, *source, entry, rel_path, earlier);
}

std::uintmax_t bytes_to_copy(FileSystem& fs, const Folder& from, const Entry& entry,
                             const PathText& rel_path, const EarlierFolder* earlier) {
    const auto source = source_info(fs, from, entry);
    if (!source || (earlier != nullptr && unchanged_as(fs, *source, entry, rel_path, *earlier))) {
        return 0;
    }
    return source->allocated.value_or(source->size);
}

std::optional<FileOutcome> link_if_unchanged(FileSystem& fs, const Folder& from, const Entry& entry,
                                             const PathText& rel_path, const EarlierFolder& earlier,
                                             const Folder& to, bool hash, std::stop_token stop) {
    auto outcome = unchanged_in(fs, from, entry, rel_path, earlier);
    if (!outcome) {
        return std::nullopt;
    }
    if (hash && !outcome->hash) {
        // No record to take it from: the earlier file is read once, and what it holds is
        // what the new copy records.
        auto file = fs.open_file(earlier.folder, entry.name);
        if (!file) {
            return std::nullopt;
        }
        std::uint64_t bytes = 0;
        const auto hashed = hash_rest(fs, **file, bytes, stop);
        if (!hashed && stop.stop_requested()) {
            return cancelled();
        }
        if (!hashed || bytes != outcome->bytes) {
            return std::nullopt;
        }
        outcome->hash = *hashed;
    }
    if (fs.link(earlier.folder, to, entry.name)) {
        return std::nullopt;
    }
    return outcome;
}

}  // namespace larkspan::store
