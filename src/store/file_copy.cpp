#include "store/file_copy.h"

#include <optional>
#include <vector>

#include "store/error_kinds.h"

namespace larkspan::store {

namespace fs = std::filesystem;

namespace {

// Read and written at a time where the system cannot copy by itself.
constexpr std::size_t buffer_size = 1024 * 1024;

// Copies the content of `in` to `out` (`size` bytes, as measured); a failure, if any.
std::optional<FileOutcome> copy_content(FileSystem& fs, File& in, File& out, std::uint64_t size) {
    std::uint64_t done = 0;
    while (done < size) {
        const auto n = fs.copy_range(in, out, static_cast<std::size_t>(size - done));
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
    if (done >= size) {
        return std::nullopt;
    }
    thread_local std::vector<char> buffer(buffer_size);
    for (;;) {
        const auto n = fs.read(in, buffer);
        if (!n) {
            return failed(n.error(), false);
        }
        if (*n == 0) {
            return std::nullopt;
        }
        for (std::size_t written = 0; written < *n;) {
            const auto w =
                fs.write(out, std::span<const char>(buffer.data() + written, *n - written));
            if (!w) {
                return failed(w.error(), true);
            }
            written += *w;
        }
    }
}

// Writes the copy through `out`: content, flush, times, bits, close; a failure, if any.
std::optional<FileOutcome> write_copy(FileSystem& fs, File& in, NewFile& out, const FileInfo& info,
                                      bool flush) {
    if (auto failure = copy_content(fs, in, *out.file, info.size)) {
        return failure;
    }
    const auto destination = [](const std::error_code& error) -> std::optional<FileOutcome> {
        if (error) {
            return failed(error, true);
        }
        return std::nullopt;
    };
    if (flush) {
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
        if (auto failure = destination(fs.set_bits(*out.file, info.bits))) {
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

FileOutcome copy_file(FileSystem& fs, const Folder& from, const fs::path& name, const Folder& to,
                      bool flush) {
    auto in = fs.open_file(from, name);
    if (!in) {
        if (says_gone(in.error())) {
            return {FileOutcome::Kind::gone, {}, false};  // gone, or a link that leads nowhere
        }
        return failed(in.error(), false);
    }
    // The times are taken before any reading moves the access time.
    const auto info = fs.status(**in);
    if (!info) {
        return failed(info.error(), false);
    }
    if (!info->regular) {
        return {FileOutcome::Kind::gone, {}, false};  // a pipe, socket or device: no content
    }
    auto made = fs.create_file(to, name, Creation::exclusive, info->bits);
    if (!made && made.error() == std::errc::file_exists) {
        made = fs.create_file(to, name, Creation::replace, info->bits);
    }
    if (!made) {
        return failed(made.error(), true);
    }
    if (const auto failure = write_copy(fs, **in, *made, *info, flush)) {
        // Closed first: no part of the file stays under its name.
        made->file.reset();
        fs.remove(to, Entry{name, EntryKind::file, std::nullopt});
        return *failure;
    }
    return {FileOutcome::Kind::copied, {}, false, info->size};
}

}  // namespace larkspan::store
