#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

// The few file-system operations whose speed or Windows behaviour (long paths, read-only
// files, 100 ns file times) the standard library does not give; one source file per OS.
// Internal to the store.
namespace larkspan::store::native {

enum class EntryKind {
    file,         // anything that is not a folder, links to files included
    folder,       // a real folder: the walk enters it
    folder_link,  // a link to a folder: counted as a folder, never entered
};

struct Entry {
    std::filesystem::path name;
    EntryKind kind;

    bool is_file() const { return kind == EntryKind::file; }
};

// One folder, opened and read whole when constructed. Files inside it are reached
// relative to the open folder. Safe to read from several threads at once.
class FolderScan {
  public:
    // `follow_link`: whether a link standing at `folder` itself is followed.
    FolderScan(const std::filesystem::path& folder, bool follow_link);
    // The subfolder `name` of the open `parent`; a link there is not followed. Cheaper
    // than a whole path, and it works at any depth.
    FolderScan(const FolderScan& parent, const std::filesystem::path& name);
    ~FolderScan();
    FolderScan(const FolderScan&) = delete;
    FolderScan& operator=(const FolderScan&) = delete;

    // False when the folder could not be opened or listed to its end; it then lists nothing.
    bool ok() const;
    // Why it could not; empty when ok().
    std::error_code error() const;
    // Whether it could not because it is no longer there as a folder (removed, or
    // replaced by a file or a link since its parent was listed).
    bool gone() const;
    const std::vector<Entry>& entries() const;
    // The size of entry `index` (a link's target for a link), or nothing if unreadable.
    std::optional<std::uintmax_t> file_size(std::size_t index) const;

    struct State;
    const State& state() const { return *state_; }

  private:
    std::unique_ptr<State> state_;
};

// A destination folder of a copy, created with its missing parents and opened. Files may
// be copied into it from several threads at once.
class TargetFolder {
  public:
    // Throws std::filesystem::filesystem_error when it cannot be created.
    explicit TargetFolder(const std::filesystem::path& folder);
    // The subfolder `name` of `parent`, made by parent.create_subfolder(name).
    TargetFolder(const TargetFolder& parent, const std::filesystem::path& name);
    ~TargetFolder();
    TargetFolder(const TargetFolder&) = delete;
    TargetFolder& operator=(const TargetFolder&) = delete;

    // Creates the subfolder `name`; an existing folder is fine. Throws on failure.
    void create_subfolder(const std::filesystem::path& name) const;
    // Removes the file `name`, ignoring failure.
    void remove_file(const std::filesystem::path& name) const noexcept;

    struct State;
    const State& state() const { return *state_; }

  private:
    std::unique_ptr<State> state_;
};

// A folder of an earlier copy whose unchanged files a new copy links to instead of
// copying them again. Opened if it is there (a link standing at it is not followed).
class PeerFolder {
  public:
    explicit PeerFolder(const std::filesystem::path& folder);
    // The subfolder `name` of `parent`.
    PeerFolder(const PeerFolder& parent, const std::filesystem::path& name);
    ~PeerFolder();
    PeerFolder(const PeerFolder&) = delete;
    PeerFolder& operator=(const PeerFolder&) = delete;

    // False when there is no such folder.
    bool ok() const;

    struct State;
    const State& state() const { return *state_; }

  private:
    std::unique_ptr<State> state_;
};

// Whether entry `index` of `from` stands unchanged in `peer` under the same name: a file
// there (not a link) of the same size, modification time (to the file system's
// precision) and permission bits (on Windows: the read-only, hidden and system
// attributes).
bool unchanged_in(const FolderScan& from, std::size_t index, const PeerFolder& peer);

// What copying entry `index` of `from` writes beside `peer`: nothing when it stands
// unchanged there (it is linked), otherwise its file_size (0 when that cannot be read).
std::uintmax_t bytes_to_copy(const FolderScan& from, std::size_t index, const PeerFolder& peer);

// A test seam: asked before each hard link is made; an error returned fails it. Empty in
// the program itself.
using LinkFault = std::function<std::error_code()>;

// Makes entry `index` of `from` in `to` a hard link to the file of that name in `peer`,
// when unchanged_in holds, and gives the file's size. Nothing when it does not, or when
// the link cannot be made (a file system without hard links, the limit of links to one
// file, no permission): the caller then copies the file.
std::optional<std::uintmax_t> link_if_unchanged(const FolderScan& from, std::size_t index,
                                                const PeerFolder& peer, const TargetFolder& to,
                                                const LinkFault& fault);

// How the copy of one file went.
struct FileOutcome {
    enum class Kind {
        copied,
        linked,  // a hard link to the same, unchanged file of an earlier copy
        gone,    // the source has no such file any more, or it is no file with content
        failed,  // `error` says why; nothing is left under the file's name
    };
    Kind kind = Kind::copied;
    std::error_code error;
    // The destination failed in a way that will repeat for every further file: it is
    // full, over its quota, read-only or gone.
    bool fatal = false;
    std::uintmax_t bytes = 0;  // the file's size, when copied or linked
};

// Whether a failure of a copy's destination will come again for every further file, by
// the system's own codes.
bool repeats_for_every_file(const std::error_code& error);

// A copy that failed with `error`, on the destination's side or the source's.
inline FileOutcome failed(const std::error_code& error, bool destination) {
    return {FileOutcome::Kind::failed, error, destination && repeats_for_every_file(error)};
}

// A test seam: asked once a file's data is written, it may return an error that the
// destination's write then fails with. Empty in the program itself.
using WriteFault = std::function<std::error_code()>;

// Copies entry `index` of `from` into `to` under the same name, overwriting: content with
// modification and access times and permission bits; failing that, content and permission
// bits only. With `flush`, the file's data reaches the disk before it is closed where the
// system needs that file by file (Windows); flush_file_system does it for a whole tree.
FileOutcome copy_file_into(const FolderScan& from, std::size_t index, const TargetFolder& to,
                           bool flush, const WriteFault& fault);

// Makes what was written below `folder` reach the disk: Linux flushes the file system
// (syncfs); on Windows the files were flushed one by one as they were written. Throws
// std::filesystem::filesystem_error when the system reports that data was lost.
void flush_file_system(const std::filesystem::path& folder);

// Makes a change of the entries of `folder` (a rename into it) reach the disk. Best
// effort: nothing on Windows, where renames are written through.
void flush_folder_entries(const std::filesystem::path& folder) noexcept;

// Renames `from` to `to` unless something stands at `to` already, in one step that no
// other program can come between. The error is std::errc::file_exists when `to` is taken.
std::error_code rename_no_replace(const std::filesystem::path& from,
                                  const std::filesystem::path& to) noexcept;

// Replaces the content of `file` with `bytes`: written to a new file beside it, flushed
// to the disk, then renamed over it, so it never holds a part. Throws
// std::filesystem::filesystem_error; the file is then as it was, and the new one is gone.
void replace_file_content(const std::filesystem::path& file, std::string_view bytes);

// An exclusive claim on the file `path` (created when missing) that the system releases
// when its holder ends, however it ends. The file is removed when the claim is let go.
class FileLock {
  public:
    // The claim, or nothing when another holder has it. Throws
    // std::filesystem::filesystem_error when the file cannot be made or opened.
    static std::unique_ptr<FileLock> try_take(const std::filesystem::path& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    struct State;

  private:
    explicit FileLock(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// Whether anything stands at `path`; a link counts as itself, never followed.
inline bool something_at(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// Creates `folder` with its missing parents; an existing folder is fine. Throws
// std::filesystem::filesystem_error otherwise.
void make_folders(const std::filesystem::path& folder);

// Best-effort removal of the tree at `path`; links are removed, never followed.
void remove_tree(const std::filesystem::path& path) noexcept;

// Whether two path components name the same entry on this system (case-insensitively on
// Windows).
bool same_component(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace larkspan::store::native
