#include "store/fs/small_file.h"

#include <algorithm>
#include <span>
#include <string>

#include "platform/process.h"
#include "store/fault/error.h"
#include "store/fs/error_kinds.h"
#include "store/fs/permission_bits.h"
#include "store/fs/whole_paths.h"

namespace larkspan::store {

namespace fs = std::filesystem;

void replace_file_content(FileSystem& fs, const fs::path& file, std::string_view bytes) {
    put_file_content(fs, file, bytes, true);
}

void put_file_content(FileSystem& fs, const fs::path& file, std::string_view bytes, bool replace) {
    const fs::path parent = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    const fs::path name = file.filename();
    // One new file per program, should two write at once.
    const fs::path temporary_name =
        name.native() + fs::path(".new-" + std::to_string(platform::process_id())).native();
    const fs::path temporary = parent / temporary_name;
    // What stands in its place that is no file (a folder, a pipe) is the user's: not
    // replaced, and said.
    require_file_or_nothing(fs, file, true);
    auto folder = fs.open_folder(parent, true);
    if (!folder) {
        throw fs::filesystem_error("cannot create file", temporary, folder.error());
    }
    auto made = fs.create_file(**folder, temporary_name, Creation::replace, std::nullopt);
    if (!made) {
        throw fs::filesystem_error("cannot create file", temporary, made.error());
    }
    const auto fail = [&](const char* what, const std::error_code& error) {
        made->file.reset();
        fs.remove(**folder, Entry{temporary_name, EntryKind::file, std::nullopt});
        throw fs::filesystem_error(what, temporary, error);
    };
    const auto made_info = fs.status(*made->file);
    if (!made_info) {
        fail("cannot create file", made_info.error());
    }
    if (!made_info->regular) {
        // A pipe or a device under the new file's name: nothing written to it.
        made->file.reset();
        throw Error(fault::NotAFile{temporary, StandsInstead::other});
    }
    if (const std::error_code error = write_all(fs, *made->file, bytes)) {
        fail("cannot write file", error);
    }
    if (const std::error_code error = fs.flush(*made->file, Flush::complete)) {
        fail("cannot write file", error);
    }
    if (const std::error_code error = fs.close(*made->file)) {
        fail("cannot write file", error);
    }
    if (const std::error_code error = fs.rename(temporary, file, replace)) {
        fail(replace ? "cannot replace file" : "cannot write file", error);
    }
    fs.flush_entries(parent);  // best effort: the new content is in place either way
}

void write_small_file(FileSystem& fs, const fs::path& file, std::string_view content) {
    if (file.has_parent_path()) {
        make_folders(fs, file.parent_path());
    }
    replace_file_content(fs, file, content);
}

void write_read_only_file(FileSystem& fs, const fs::path& folder, const fs::path& name,
                          std::span<const std::string_view> parts, const char* what) {
    const fs::path path = folder / name;
    auto opened = fs.open_folder(folder, false);
    if (!opened) {
        throw fs::filesystem_error(what, path, opened.error());
    }
    auto made = fs.create_file(**opened, name, Creation::exclusive, read_only_file_bits());
    if (!made) {
        throw fs::filesystem_error(what, path, made.error());
    }
    const auto fail = [&](const std::error_code& error) {
        made->file.reset();
        fs.remove(**opened, Entry{name, EntryKind::file, std::nullopt});
        throw fs::filesystem_error(what, path, error);
    };
    for (const std::string_view part : parts) {
        if (const std::error_code error = write_all(fs, *made->file, part)) {
            fail(error);
        }
    }
    if (const std::error_code error = fs.flush(*made->file, Flush::begin)) {
        fail(error);
    }
    if (!made->has_bits) {
        if (const std::error_code error = fs.set_bits(*made->file, read_only_file_bits())) {
            fail(error);
        }
    }
    if (const std::error_code error = fs.close(*made->file)) {
        fail(error);
    }
}

WholeFile read_whole_file(FileSystem& fs, const fs::path& file, std::uint64_t limit) {
    WholeFile result;
    const auto fault = [&result](const std::error_code& error) {
        result.kind = says_gone(error) ? WholeFile::Kind::missing : WholeFile::Kind::unreadable;
        result.error = error;
        return result;
    };
    const fs::path parent = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    auto folder = fs.open_folder(parent, true);
    if (!folder) {
        return fault(folder.error());
    }
    auto in = fs.open_file(**folder, file.filename());
    if (!in) {
        return fault(in.error());
    }
    const auto info = fs.status(**in);
    if (!info) {
        return fault(info.error());
    }
    if (info->kind != EntryKind::file) {
        return fault(std::make_error_code(std::errc::is_a_directory));
    }
    if (info->size > limit) {
        result.kind = WholeFile::Kind::too_large;
        return result;
    }
    // The size it has now, and one byte more to tell a file that grew meanwhile.
    std::string content(static_cast<std::size_t>(info->size) + 1, '\0');
    std::size_t done = 0;
    for (;;) {
        if (done == content.size()) {
            if (content.size() > limit) {
                result.kind = WholeFile::Kind::too_large;
                return result;
            }
            content.resize(std::min<std::uint64_t>(limit + 1, content.size() * 2));
        }
        const auto n = fs.read(**in, std::span<char>(content.data() + done, content.size() - done));
        if (!n) {
            return fault(n.error());
        }
        if (*n == 0) {
            break;
        }
        done += *n;
    }
    content.resize(done);
    result.kind = WholeFile::Kind::read;
    result.content = std::move(content);
    return result;
}

std::optional<std::string> read_small_file(FileSystem& fs, const fs::path& file,
                                           std::size_t limit) noexcept {
    try {
        const fs::path parent = file.parent_path().empty() ? fs::path(".") : file.parent_path();
        auto folder = fs.open_folder(parent, true);
        if (!folder) {
            return std::nullopt;
        }
        auto in = fs.open_file(**folder, file.filename());
        if (!in) {
            return std::nullopt;
        }
        // Opened without waiting; only a file is read (a pipe would give nothing, or never
        // end).
        if (const auto info = fs.status(**in); !info || !info->regular) {
            return std::nullopt;
        }
        // Read as it comes, one byte more than allowed telling a file that is too large.
        constexpr std::size_t piece = 16 * 1024;
        std::string content;
        for (;;) {
            const std::size_t done = content.size();
            content.resize(done + std::min(piece, limit + 1 - done));
            const auto n =
                fs.read(**in, std::span<char>(content.data() + done, content.size() - done));
            if (!n) {
                return std::nullopt;
            }
            content.resize(done + *n);
            if (*n == 0) {
                return content;
            }
            if (content.size() > limit) {
                return std::nullopt;
            }
        }
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace larkspan::store
