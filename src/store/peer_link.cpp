#include "store/peer_link.h"

#include <optional>

namespace larkspan::store {

namespace {

// `entry` as the copy reads it: what the listing told where it told it, else a look
// through a link.
std::optional<FileInfo> source_info(FileSystem& fs, const Folder& from, const Entry& entry) {
    if (entry.info) {
        return entry.info;
    }
    auto info = fs.status(from, entry.name, true);
    if (!info) {
        return std::nullopt;
    }
    return *info;
}

// A file system that keeps whole seconds only stores no fraction at all.
bool same_time(const FileTime& earlier, const FileTime& source) {
    return earlier.seconds == source.seconds &&
           (earlier.nanoseconds == source.nanoseconds || earlier.nanoseconds == 0);
}

bool unchanged_as(FileSystem& fs, const FileInfo& source, const Entry& entry, const Folder& peer) {
    if (!source.regular) {
        return false;
    }
    const auto earlier = fs.status(peer, entry.name, false);
    return earlier && earlier->regular && earlier->size == source.size &&
           earlier->bits == source.bits &&
           same_time(earlier->times.modified, source.times.modified);
}

}  // namespace

bool unchanged_in(FileSystem& fs, const Folder& from, const Entry& entry, const Folder& peer) {
    const auto source = source_info(fs, from, entry);
    return source && unchanged_as(fs, *source, entry, peer);
}

std::uintmax_t bytes_to_copy(FileSystem& fs, const Folder& from, const Entry& entry,
                             const Folder* peer) {
    const auto source = source_info(fs, from, entry);
    if (!source || (peer != nullptr && unchanged_as(fs, *source, entry, *peer))) {
        return 0;
    }
    return source->size;
}

std::optional<std::uint64_t> link_if_unchanged(FileSystem& fs, const Folder& from,
                                               const Entry& entry, const Folder& peer,
                                               const Folder& to) {
    const auto source = source_info(fs, from, entry);
    if (!source || !unchanged_as(fs, *source, entry, peer) || fs.link(peer, to, entry.name)) {
        return std::nullopt;
    }
    return source->size;
}

}  // namespace larkspan::store
