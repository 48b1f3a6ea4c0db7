#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "platform/file_identity.h"

// The one way the store reaches the disk. Every call it makes (the copy, the walks, the
// removal, the backups' work folders, the staged restore and its recovery, the settings and
// the log of automatic runs, the look at whether two folders overlap) goes through a
// FileSystem: the program passes the native one (store/fs/native_file_system.h), tests one
// that fails a chosen call. The calls are few and small; the rules built on them (how a
// file is copied, when a file counts as unchanged, how a tree is removed) are written once
// above this interface, for every system.
namespace larkspan::store {

// A value, or the error that took its place.
template <class T>
class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::move(value)) {}
    Result(std::error_code error) : state_(error) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }
    std::error_code error() const { return ok() ? std::error_code() : std::get<1>(state_); }
    T& operator*() { return std::get<0>(state_); }
    const T& operator*() const { return std::get<0>(state_); }
    T* operator->() { return &std::get<0>(state_); }
    const T* operator->() const { return &std::get<0>(state_); }

  private:
    std::variant<T, std::error_code> state_;
};

// What a listing says an entry is.
enum class EntryKind {
    file,         // anything that is not a folder: links to files, pipes, devices included
    folder,       // a real folder: walks enter it
    folder_link,  // a link to a folder: counted as a folder, never entered
};

// A point in time in the system's own terms: whole seconds and the nanoseconds past them
// (as fine as the file system keeps them).
struct FileTime {
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0;
    bool operator==(const FileTime&) const = default;
};

struct FileTimes {
    FileTime accessed;
    FileTime modified;
};

// What the system says about a file or a folder.
struct FileInfo {
    EntryKind kind = EntryKind::file;
    // A file with content, as read: not a link (when the link was not followed), a pipe, a
    // socket or a device.
    bool regular = false;
    std::uint64_t size = 0;
    FileTimes times;
    // What a copy carries over besides content and times: the permission bits on POSIX;
    // the read-only, hidden, system, archive and not-indexed attributes on Windows.
    std::uint32_t bits = 0;
    // How many names the file has (hard links); 0 where the call did not find out (a
    // Windows listing, or a look at a name without following it there).
    std::uint32_t links = 0;
    // The bytes a regular file takes on the disk, where that is less than its size: it has
    // holes (a sparse file), which read as zeros and take no room. Nothing where it takes
    // its whole size, or the system does not tell.
    std::optional<std::uint64_t> allocated;
};

// Where a file holds data: `length` bytes from `offset` on.
struct DataRange {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    bool operator==(const DataRange&) const = default;
};

struct Entry {
    std::filesystem::path name;
    EntryKind kind = EntryKind::file;
    // What the listing itself told, where the system lists it for free (Windows, for what
    // is not a link); otherwise nothing, and status() asks.
    std::optional<FileInfo> info;

    bool is_file() const { return kind == EntryKind::file; }
};

// An open folder: files and folders in it are reached relative to it, which works at any
// depth and costs less than a whole path. Closed when dropped. Used only with the file
// system that opened it; safe to use from several threads at once.
class Folder {
  public:
    virtual ~Folder() = default;
};

// An open file, for reading or for writing. Dropping it closes it as the system would at
// the end of the program, unreported; a file written to is closed by close() instead.
class File {
  public:
    virtual ~File() = default;
};

// A claim on a lock file; the system lets it go when its holder ends, however it ends.
class Lock {
  public:
    virtual ~Lock() = default;
};

// Whether a lock's holder may share it.
enum class LockKind {
    exclusive,  // one holder, and no other of either kind
    shared,     // any number of holders together, while no one holds it exclusively
};

// What a link to a folder holds.
struct FolderLink {
    enum class Kind {
        symbolic,  // a symbolic link: its target may be relative to the link's folder
        junction,  // a Windows junction: its target is absolute (a symbolic link elsewhere)
    };
    std::filesystem::path target;  // as written in the link
    Kind kind = Kind::symbolic;
    bool operator==(const FolderLink&) const = default;
};

// A new file and whether it already carries the bits asked for.
struct NewFile {
    std::unique_ptr<File> file;
    bool has_bits = false;
};

enum class Creation {
    exclusive,  // fails with std::errc::file_exists when the name is taken
    replace,    // an existing file of that name is emptied (a link there is not followed)
    append,     // an existing file of that name (or that a link there leads to) is kept, and
                // every write goes to its end, whole, even while other programs append too;
                // `bits` are not given
};

enum class Flush {
    begin,     // the data is on its way; flush_file_system makes sure it arrived
    complete,  // the data is on the disk when the call returns
};

class FileSystem {
  public:
    virtual ~FileSystem() = default;

    // How many calls at once this file system takes to good effect: walks and copies share
    // their work among no more threads than that (1: every call made in one set order).
    virtual std::size_t concurrency() const { return 4; }

    // Folders, and what is in them.

    // The folder at `path`, of any length; a link standing at `path` is followed only
    // with `follow_link`. Fails when there is no folder.
    [[nodiscard]] virtual Result<std::unique_ptr<Folder>> open_folder(
        const std::filesystem::path& path, bool follow_link) = 0;
    // The folder `name` in `parent`; a link there is not followed.
    [[nodiscard]] virtual Result<std::unique_ptr<Folder>> open_folder(
        const Folder& parent, const std::filesystem::path& name) = 0;
    // The folder that holds `folder`.
    [[nodiscard]] virtual Result<std::unique_ptr<Folder>> open_parent(const Folder& folder) = 0;
    // Every entry of `folder` but "." and "..", in the order the system lists them; an
    // error when the listing broke off before its end.
    [[nodiscard]] virtual Result<std::vector<Entry>> list(const Folder& folder) = 0;
    [[nodiscard]] virtual Result<FileInfo> status(const Folder& folder,
                                                  const std::filesystem::path& name,
                                                  bool follow_link) = 0;
    [[nodiscard]] virtual Result<FileInfo> status(const std::filesystem::path& path,
                                                  bool follow_link) = 0;
    // Makes one folder; std::errc::file_exists when something stands there already.
    [[nodiscard]] virtual std::error_code make_folder(const Folder& parent,
                                                      const std::filesystem::path& name) = 0;
    [[nodiscard]] virtual std::error_code make_folder(const std::filesystem::path& path) = 0;
    // Removes the entry of `folder` (an empty folder, a link as a link, or a file).
    [[nodiscard]] virtual std::error_code remove(const Folder& folder, const Entry& entry) = 0;
    // What the link to a folder `name` in `folder` holds.
    [[nodiscard]] virtual Result<FolderLink> read_link(const Folder& folder,
                                                       const std::filesystem::path& name) = 0;
    // Makes `name` in `folder` a link to a folder, as `link` says. Where the system will not
    // make a symbolic link (Windows without the right), an absolute target gets a junction.
    [[nodiscard]] virtual std::error_code make_link(const Folder& folder,
                                                    const std::filesystem::path& name,
                                                    const FolderLink& link) = 0;
    // Makes `name` in `to` a hard link to the file `name` in `from`.
    [[nodiscard]] virtual std::error_code link(const Folder& from, const Folder& to,
                                               const std::filesystem::path& name) = 0;
    // Renames in one step. Without `replace`, std::errc::file_exists when `to` is taken.
    [[nodiscard]] virtual std::error_code rename(const std::filesystem::path& from,
                                                 const std::filesystem::path& to, bool replace) = 0;
    // Makes a change of the entries of `folder` (a rename into it) reach the disk.
    [[nodiscard]] virtual std::error_code flush_entries(const std::filesystem::path& folder) = 0;
    // Makes everything written below `folder` reach the disk.
    [[nodiscard]] virtual std::error_code flush_file_system(
        const std::filesystem::path& folder) = 0;
    // The bytes this user may still write on the disk that holds `folder`.
    [[nodiscard]] virtual Result<std::uintmax_t> free_space(
        const std::filesystem::path& folder) = 0;
    // What makes the entry at `path` itself: the same for every name that reaches it, and
    // kept through a rename. A link standing at `path` is followed only with `follow_link`.
    [[nodiscard]] virtual Result<platform::FileIdentity> identity(const std::filesystem::path& path,
                                                                  bool follow_link) = 0;
    // A claim of `kind` on the file `path` (made when missing); null when another holder
    // has it in a way that excludes this one.
    [[nodiscard]] virtual Result<std::unique_ptr<Lock>> lock(const std::filesystem::path& path,
                                                             LockKind kind) = 0;
    // Lets the claim go, and removes its file when no one else holds it.
    [[nodiscard]] virtual std::error_code unlock(Lock& lock) = 0;

    // Files.

    // Opens the file `name` of `folder` for reading, through a link, never waiting for
    // another program to open what stands there (a named pipe with no writer opens at
    // once); what is opened may be no regular file: status() tells.
    [[nodiscard]] virtual Result<std::unique_ptr<File>> open_file(
        const Folder& folder, const std::filesystem::path& name) = 0;
    // Creates the file `name` in `folder` for writing, with `bits` where the system can
    // give them at once (NewFile::has_bits). Never waits for another program to open what
    // stands there (a named pipe with no reader fails at once); what is opened may still
    // be no regular file: status() tells.
    [[nodiscard]] virtual Result<NewFile> create_file(const Folder& folder,
                                                      const std::filesystem::path& name,
                                                      Creation how,
                                                      std::optional<std::uint32_t> bits) = 0;
    [[nodiscard]] virtual Result<FileInfo> status(const File& file) = 0;
    // Reads into `buffer` from where the last read ended; 0 at the end.
    [[nodiscard]] virtual Result<std::size_t> read(File& file, std::span<char> buffer) = 0;
    [[nodiscard]] virtual Result<std::size_t> write(File& file, std::span<const char> bytes) = 0;
    // Copies up to `length` bytes from `from` to `to` inside the system, from where each
    // stands; 0 at the end of `from`. std::errc::function_not_supported where the system
    // cannot between these two: read() and write() then do it.
    [[nodiscard]] virtual Result<std::size_t> copy_range(File& from, File& to,
                                                         std::size_t length) = 0;
    // Where `file` (open for reading) holds data, in order, to its end: what lies between
    // the ranges, and after the last, is a hole. Where the next read begins is left as it
    // was. std::errc::function_not_supported where the system cannot tell.
    [[nodiscard]] virtual Result<std::vector<DataRange>> data_ranges(File& file) = 0;
    // Moves where the next read or write of `file` begins to `offset` from its start.
    [[nodiscard]] virtual std::error_code seek(File& file, std::uint64_t offset) = 0;
    // Makes `file` (open for writing) `size` bytes long: what it loses is gone, what it gains
    // is a hole, which takes no room (on Windows the file is made sparse first).
    // std::errc::function_not_supported where the file system keeps no holes.
    [[nodiscard]] virtual std::error_code set_size(File& file, std::uint64_t size) = 0;
    [[nodiscard]] virtual std::error_code set_times(File& file, const FileTimes& times) = 0;
    [[nodiscard]] virtual std::error_code set_bits(File& file, std::uint32_t bits) = 0;
    // Sets the bits of the open folder itself (FileInfo::bits).
    [[nodiscard]] virtual std::error_code set_bits(const Folder& folder, std::uint32_t bits) = 0;
    [[nodiscard]] virtual std::error_code flush(File& file, Flush how) = 0;
    // Closes a file written to: a write the system held back may fail only now.
    [[nodiscard]] virtual std::error_code close(File& file) = 0;
};

// Writes all of `bytes` to `file`, as many calls as the system takes; the first failure,
// if any. A write that takes nothing fails as an I/O error rather than being tried forever.
[[nodiscard]] inline std::error_code write_all(FileSystem& fs, File& file,
                                               std::span<const char> bytes) {
    while (!bytes.empty()) {
        const auto written = fs.write(file, bytes);
        if (!written) {
            return written.error();
        }
        if (*written == 0) {
            return std::make_error_code(std::errc::io_error);
        }
        bytes = bytes.subspan(*written);
    }
    return {};
}

}  // namespace larkspan::store
