#include "store/tree/file_copy.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "store/fs/error_kinds.h"
#include "store/fs/permission_bits.h"

namespace larkspan::store {

namespace fs = std::filesystem;

namespace {

// Read and written at a time where the system does not copy by itself (or the bytes are
// hashed on their way): small enough to stay in the processor's cache from the read through
// the hash to the write, so that the bytes cross memory no more often than they must.
constexpr std::size_t buffer_size = 128 * 1024;

// The most the system copies by itself in one call: small enough that a stop is seen
// within moments, large enough that the calls cost nothing next to the copying.
constexpr std::size_t system_copy_piece = 64 * 1024 * 1024;

std::vector<char>& buffer() {
    thread_local std::vector<char> bytes(buffer_size);
    return bytes;
}

// Copies `length` bytes of `in` to `out`, each from where it stands, adding them to `hasher`
// where given; the bytes copied come in `done`, fewer where `in` ends sooner (it shrank
// since it was measured). A failure, if any.
std::optional<FileOutcome> copy_span(FileSystem& fs, File& in, File& out, std::uint64_t length,
                                     ContentHasher* hasher, const std::stop_token& stop,
                                     std::uint64_t& done) {
    done = 0;
    // Inside the system where it can, unless the bytes are to be seen on their way.
    while (hasher == nullptr && done < length) {
        if (done > 0 && stop.stop_requested()) {
            return cancelled();
        }
        const auto n = fs.copy_range(
            in, out,
            static_cast<std::size_t>(std::min<std::uint64_t>(length - done, system_copy_piece)));
        if (!n) {
            if (says_unsupported(n.error())) {
                break;  // not between these two: through memory, from where it stopped
            }
            // Either side: a full or vanished destination is what matters, and only the
            // destination reports those.
            return failed(n.error(), only_a_destination_reports(n.error()));
        }
        if (*n == 0) {
            return std::nullopt;  // the file shrank since it was measured
        }
        done += *n;
    }
    if (hasher == nullptr && done >= length) {
        return std::nullopt;
    }
    std::vector<char>& bytes = buffer();
    // Up to the size measured, as the copy inside the system does: no read is spent on
    // finding the end, which for the many small files of a profile is a call in three.
    while (done < length) {
        if (done > 0 && stop.stop_requested()) {
            return cancelled();
        }
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), length - done));
        const auto n = fs.read(in, std::span<char>(bytes.data(), want));
        if (!n) {
            return failed(n.error(), false);
        }
        if (*n == 0) {
            return std::nullopt;  // the file shrank since it was measured
        }
        const std::span<const char> piece(bytes.data(), *n);
        if (hasher != nullptr) {
            hasher->add(piece);
        }
        if (const std::error_code error = write_all(fs, out, piece)) {
            return failed(error, true);
        }
        done += *n;
    }
    return std::nullopt;
}

// Adds `length` zeros to `hasher`, what a hole reads as; cut off by a stop.
std::optional<FileOutcome> hash_hole(ContentHasher& hasher, std::uint64_t length,
                                     const std::stop_token& stop) {
    static const std::vector<char> zeros(buffer_size, '\0');
    while (length > 0) {
        if (stop.stop_requested()) {
            return cancelled();
        }
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(zeros.size(), length));
        hasher.add(std::span<const char>(zeros.data(), n));
        length -= n;
    }
    return std::nullopt;
}

// Copies `in` to `out` (`size` bytes, as measured) keeping its holes: `out` is made `size`
// bytes of hole first, then only `in`'s data is written into it, each range at its place;
// `hasher`, where given, takes the holes as the zeros they read as. The bytes of `in` the
// copy reaches come in `done`. Where the system cannot tell the holes, or not keep them,
// `plain` is set and nothing is written: the caller copies the plain way. A failure, if any.
std::optional<FileOutcome> copy_with_holes(FileSystem& fs, File& in, File& out, std::uint64_t size,
                                           ContentHasher* hasher, const std::stop_token& stop,
                                           std::uint64_t& done, bool& plain) {
    done = 0;
    const auto ranges = fs.data_ranges(in);
    if (!ranges) {
        plain = says_unsupported(ranges.error());
        return plain ? std::nullopt : std::optional<FileOutcome>(failed(ranges.error(), false));
    }
    std::uint64_t data = 0;
    for (const DataRange& range : *ranges) {
        data += range.length;
    }
    if (data >= size) {
        plain = true;  // no hole after all
        return std::nullopt;
    }
    if (const std::error_code error = fs.set_size(out, size)) {
        plain = says_unsupported(error);
        return plain ? std::nullopt : std::optional<FileOutcome>(failed(error, true));
    }
    for (const DataRange& range : *ranges) {
        // Within what was measured, in order, whatever the file did since.
        const std::uint64_t begin = std::clamp(range.offset, done, size);
        const std::uint64_t end = std::min(size, range.offset + range.length);
        if (begin >= end) {
            continue;
        }
        if (hasher != nullptr) {
            if (auto failure = hash_hole(*hasher, begin - done, stop)) {
                return failure;
            }
        }
        if (const std::error_code error = fs.seek(in, begin)) {
            return failed(error, false);
        }
        if (const std::error_code error = fs.seek(out, begin)) {
            return failed(error, true);
        }
        std::uint64_t copied = 0;
        if (auto failure = copy_span(fs, in, out, end - begin, hasher, stop, copied)) {
            return failure;
        }
        done = begin + copied;
        if (copied < end - begin) {
            // It shrank since it was measured: the copy ends where it does.
            if (const std::error_code error = fs.set_size(out, done)) {
                return failed(error, true);
            }
            return std::nullopt;
        }
    }
    if (hasher != nullptr) {
        if (auto failure = hash_hole(*hasher, size - done, stop)) {
            return failure;
        }
    }
    done = size;
    return std::nullopt;
}

// Writes the copy through `out`: content, flush, times, bits, close; a failure, if any.
std::optional<FileOutcome> write_copy(FileSystem& fs, File& in, NewFile& out, const FileInfo& info,
                                      std::uint32_t bits, const FileRules& rules,
                                      FileOutcome& outcome) {
    std::optional<ContentHasher> hasher;
    if (rules.hash) {
        hasher.emplace();
    }
    std::uint64_t done = 0;
    // A file with holes keeps them: a sparse file of gigabytes takes no more room in the
    // copy than on its own disk.
    bool plain = !info.allocated;
    if (!plain) {
        if (auto failure = copy_with_holes(fs, in, *out.file, info.size,
                                           hasher ? &*hasher : nullptr, rules.stop, done, plain)) {
            return failure;
        }
    }
    if (plain) {
        if (auto failure = copy_span(fs, in, *out.file, info.size, hasher ? &*hasher : nullptr,
                                     rules.stop, done)) {
            return failure;
        }
    }
    outcome.bytes = done;
    if (hasher) {
        outcome.hash = hasher->hash();
    }
    const auto destination = [](const std::error_code& error) -> std::optional<FileOutcome> {
        if (error) {
            return failed(error, true);
        }
        return std::nullopt;
    };
    if (rules.flush) {
        if (auto failure = destination(fs.flush(*out.file, Flush::begin))) {
            return failure;
        }
    }
    // Only a file system that cannot keep times at all goes without them; any other
    // failure to set them fails the file, which is then reported, never passed off as
    // an exact copy.
    if (const std::error_code error = fs.set_times(*out.file, info.times);
        error && !says_unsupported(error)) {
        return failed(error, true);
    }
    if (!out.has_bits) {
        if (auto failure = destination(fs.set_bits(*out.file, bits))) {
            return failure;
        }
    }
    // A write the system held back can still fail when the file is closed.
    return destination(fs.close(*out.file));
}

}  // namespace

FileOutcome failed(const std::error_code& error, bool destination) {
    return {FileOutcome::Kind::failed, error, destination && repeats_for_every_file(error)};
}

FileOutcome cancelled() {
    return failed(std::make_error_code(std::errc::operation_canceled), false);
}

FileOutcome copy_file(FileSystem& fs, const Folder& from, const fs::path& name, const Folder& to,
                      const FileRules& rules, const FileRecord* recorded) {
    auto in = fs.open_file(from, name);
    if (!in) {
        if (says_gone(in.error())) {
            return {FileOutcome::Kind::gone, {}, false};  // gone, or a link that leads nowhere
        }
        return failed(in.error(), false);
    }
    // The times are taken before any reading moves the access time.
    auto info = fs.status(**in);
    if (!info) {
        return failed(info.error(), false);
    }
    if (!info->regular) {
        return {FileOutcome::Kind::gone, {}, false};  // a pipe, socket or device: no content
    }
    if (recorded != nullptr) {
        info->bits = recorded->bits;
        info->times.modified = recorded->modified;
    }
    // Whatever the source or a record says (a manifest is a file anyone who may write it
    // can edit): no copy becomes setuid, setgid or sticky.
    info->bits = carried_bits(info->bits);
    const std::uint32_t bits = rules.read_only        ? read_only_bits(info->bits)
                               : rules.owner_writable ? owner_writable_bits(info->bits)
                                                      : info->bits;
    auto made = fs.create_file(to, name, Creation::exclusive, bits);
    if (!made && made.error() == std::errc::file_exists) {
        made = fs.create_file(to, name, Creation::replace, bits);
    }
    if (!made) {
        return failed(made.error(), true);
    }
    FileOutcome outcome{FileOutcome::Kind::copied, {}, false};
    if (const auto failure = write_copy(fs, **in, *made, *info, bits, rules, outcome)) {
        // Closed first: no part of the file stays under its name.
        made->file.reset();
        fs.remove(to, Entry{name, EntryKind::file, std::nullopt});
        return *failure;
    }
    outcome.modified = info->times.modified;
    outcome.bits = info->bits;
    return outcome;
}

Result<ContentHash> hash_rest(FileSystem& fs, File& file, std::uint64_t& bytes,
                              std::stop_token stop) {
    ContentHasher hasher;
    std::vector<char>& buffer_bytes = buffer();
    bytes = 0;
    for (;;) {
        if (bytes > 0 && stop.stop_requested()) {
            return std::make_error_code(std::errc::operation_canceled);
        }
        const auto n = fs.read(file, buffer_bytes);
        if (!n) {
            return n.error();
        }
        if (*n == 0) {
            return hasher.hash();
        }
        hasher.add(std::span<const char>(buffer_bytes.data(), *n));
        bytes += *n;
    }
}

}  // namespace larkspan::store
