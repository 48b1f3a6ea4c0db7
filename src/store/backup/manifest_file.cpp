/*
 * Reads and writes the manifest kept as a file in a backup's folder. Both readers start with
 * open_manifest, which tells a manifest that is gone from one that is damaged, and otherwise hands
 * over the open file with its size. read_manifest then parses the whole text, while
 * read_manifest_head reads no more than the start and holds the rest to the length the header
 * gives. What goes wrong in opening, reading or parsing comes back as a ManifestState with its
 * problem.
 */
#include "store/backup/manifest_file.h"

#include <new>
#include <string>

#include "store/fs/error_kinds.h"
#include "store/fs/permission_bits.h"
#include "store/fs/small_file.h"

namespace larkspan::store {

namespace fs = std::filesystem;

namespace {

// Enough for any header.
constexpr std::size_t header_limit = 1024;
// More than the manifest of ten million files: a larger file is no manifest of ours.
constexpr std::uint64_t size_limit = std::uint64_t{2} << 30;

ManifestState damaged(ManifestProblem problem, std::error_code error = {}) {
    return {ManifestState::Kind::damaged, problem, error};
}

// The manifest of `backup`, open, and its size; or its state when it cannot be read.
struct Opened {
    // Null unless the state is whole; the readers test this, then pass the state on.
    std::unique_ptr<File> file;
    std::uint64_t size = 0;
    ManifestState state;
};

Opened open_manifest(FileSystem& fs, const fs::path& backup) {
    Opened opened;
    auto folder = fs.open_folder(backup, true);
    // An error that says_gone accepts, here or for the file below, leaves the default state; any
    // other counts as damage and keeps its error code.
    if (!folder) {
        opened.state = says_gone(folder.error())
                           ? ManifestState{}
                           : damaged(ManifestProblem::unreadable, folder.error());
        return opened;
    }
    auto file = fs.open_file(**folder, manifest_name());
    if (!file) {
        opened.state = says_gone(file.error()) ? ManifestState{}
                                               : damaged(ManifestProblem::unreadable, file.error());
        return opened;
    }
    // Asked of the open file, not of its path, so that the kind and size belong to the very file
    // read later.
    const auto info = fs.status(**file);
    if (!info) {
        opened.state = damaged(ManifestProblem::unreadable, info.error());
        return opened;
    }
    // Checked before anything is read, since read_manifest sets aside memory for the whole size.
    if (!info->regular || info->size > size_limit) {
        opened.state = damaged(ManifestProblem::not_manifest);
        return opened;
    }
    opened.file = std::move(*file);
    opened.size = info->size;
    opened.state.kind = ManifestState::Kind::whole;
    return opened;
}

// Up to `limit` bytes from the start of `file`; an error when reading fails.
Result<std::string> read_up_to(FileSystem& fs, File& file, std::size_t limit) {
    std::string bytes(limit, '\0');
    std::size_t done = 0;
    // A read may give fewer bytes than asked for, so it goes on until the limit or a read of 0,
    // the end of the file. With a limit of 1024, a file of 300 bytes gives 300, then 0, and the
    // text is cut to 300.
    while (done < limit) {
        const auto n = fs.read(file, std::span<char>(bytes.data() + done, limit - done));
        if (!n) {
            return n.error();
        }
        if (*n == 0) {
            break;
        }
        done += *n;
    }
    bytes.resize(done);
    return bytes;
}

}  // namespace

const fs::path& manifest_name() {
    // Built on the first call and kept, so the reference stays good; readers and writer share the
    // one name.
    static const fs::path name(".larkspan-manifest");
    return name;
}

ManifestRead read_manifest(FileSystem& fs, const fs::path& backup) {
    ManifestRead result;
    try {
        Opened opened = open_manifest(fs, backup);
        if (!opened.file) {
            result.state = opened.state;
            return result;
        }
        // One byte more than measured, so that a file grown meanwhile shows.
        const auto text = read_up_to(fs, *opened.file, static_cast<std::size_t>(opened.size) + 1);
        if (!text) {
            result.state = damaged(ManifestProblem::unreadable, text.error());
            return result;
        }
        ManifestParse parsed = parse_manifest(*text);
        if (!parsed.manifest) {
            result.state = damaged(parsed.problem);
            return result;
        }
        result.state.kind = ManifestState::Kind::whole;
        result.manifest = std::move(parsed.manifest);
    } catch (const std::bad_alloc&) {
        // The text and the entries parsed from it are in memory together, so running out is
        // answered as a state here, not thrown to the caller.
        result.state = damaged(ManifestProblem::unreadable,
                               std::make_error_code(std::errc::not_enough_memory));
    }
    return result;
}

HeadRead read_manifest_head(FileSystem& fs, const fs::path& backup) {
    HeadRead result;
    Opened opened = open_manifest(fs, backup);
    if (!opened.file) {
        result.state = opened.state;
        return result;
    }
    const auto text = read_up_to(fs, *opened.file, header_limit);
    if (!text) {
        result.state = damaged(ManifestProblem::unreadable, text.error());
        return result;
    }
    const HeaderRead read = parse_manifest_header(*text);
    if (!read.header) {
        result.state = damaged(read.problem);
        return result;
    }
    // The list itself is not read here, only its length is held to the header: with a header of
    // 200 bytes and a list of 118 the file must be 318 long, and a longer one is refused as a
    // shorter one is.
    if (read.header->header_bytes + read.header->list_bytes != opened.size) {
        result.state = damaged(ManifestProblem::truncated);
        return result;
    }
    result.state.kind = ManifestState::Kind::whole;
    result.totals = read.header->totals;
    result.made = read.header->made;
    result.left_out = read.header->left_out;
    return result;
}

void write_manifest(FileSystem& fs, const fs::path& folder, std::span<const ManifestEntry> entries,
                    std::chrono::sys_seconds made_at, std::span<const PathText> left_out,
                    std::span<const ManifestLink> links) {
    // Must live until the write is done: the parts below only point into it.
    const ManifestText text = manifest_parts(entries, made_at, left_out, links);
    // The two parts one after the other: joined, the list (megabytes) would be copied once
    // more for nothing.
    const std::string_view parts[] = {text.header, text.list};
    write_read_only_file(fs, folder, manifest_name(), parts, "cannot write the manifest");
}

}  // namespace larkspan::store
