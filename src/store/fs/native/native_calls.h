/*
 * Puts the system's own calls behind the FileSystem interface. The class adds no fields: what must
 * last between calls, such as a file's offset or a folder's open listing, lives in the handle or
 * in the system. A caller opens a folder, names entries relative to it, and passes the resulting
 * files back for reading, writing, flushing and closing.
 */
#pragma once

#include "store/fs/file_system.h"

// The native FileSystem, the system's calls alone (native_calls() in
// store/fs/native_file_system.h). Declared once; each system defines its calls in its own
// folder (posix/, windows/), one file per concern: opening and listing folders, changing
// entries, reading and writing files, the disk as a whole, locks, and the system's rules
// for names and errors. Internal to the fs room.
namespace larkspan::store::native {

// The definitions cast handles down to the system's own types without a check, as close does with
// PosixFile in the POSIX folder. Only handles that this file system gave out may be passed in;
// another class's File would be undefined behaviour. Being final, it is varied by wrapping, not by
// deriving.
class NativeFileSystem final : public FileSystem {
  public:
    Result<std::unique_ptr<Folder>> open_folder(const std::filesystem::path& path,
                                                bool follow_link) override;
    Result<std::unique_ptr<Folder>> open_folder(const Folder& parent,
                                                const std::filesystem::path& name) override;
    Result<std::unique_ptr<Folder>> open_parent(const Folder& folder) override;
    // In the POSIX version the first listing opens a stream that stays with the folder handle and
    // later ones rewind it. The const parameter hides this shared state: two threads must not list
    // the same handle at once.
    Result<std::vector<Entry>> list(const Folder& folder) override;
    Result<FileInfo> status(const Folder& folder, const std::filesystem::path& name,
                            bool follow_link) override;
    Result<FileInfo> status(const std::filesystem::path& path, bool follow_link) override;
    std::error_code make_folder(const Folder& parent, const std::filesystem::path& name) override;
    std::error_code make_folder(const std::filesystem::path& path) override;
    std::error_code remove(const Folder& folder, const Entry& entry) override;
    Result<FolderLink> read_link(const Folder& folder, const std::filesystem::path& name) override;
    std::error_code make_link(const Folder& folder, const std::filesystem::path& name,
                              const FolderLink& link) override;
    std::error_code link(const Folder& from, const Folder& to,
                         const std::filesystem::path& name) override;
    std::error_code rename(const std::filesystem::path& from, const std::filesystem::path& to,
                           bool replace) override;
    std::error_code flush_entries(const std::filesystem::path& folder) override;
    std::error_code flush_file_system(const std::filesystem::path& folder) override;
    Result<std::uintmax_t> free_space(const std::filesystem::path& folder) override;
    Result<platform::FileIdentity> identity(const std::filesystem::path& path,
                                            bool follow_link) override;
    Result<std::unique_ptr<Lock>> lock(const std::filesystem::path& path, LockKind kind) override;
    std::error_code unlock(Lock& lock) override;
    Result<std::unique_ptr<File>> open_file(const Folder& folder,
                                            const std::filesystem::path& name) override;
    Result<NewFile> create_file(const Folder& folder, const std::filesystem::path& name,
                                Creation how, std::optional<std::uint32_t> bits) override;
    Result<FileInfo> status(const File& file) override;
    Result<std::size_t> read(File& file, std::span<char> buffer) override;
    Result<std::size_t> write(File& file, std::span<const char> bytes) override;
    // Copies from and to the current offsets and moves both on by the count returned, which may be
    // below `length`. In the POSIX version function_not_supported means that nothing moved, so the
    // caller can go on with read and write from the same place.
    Result<std::size_t> copy_range(File& from, File& to, std::size_t length) override;
    // Each range is an offset and a length. With data in bytes 0 to 4095, a hole up to 8191 and
    // data up to 12287, the POSIX version gives {0, 4096} and {8192, 4096}, then puts the offset
    // back.
    Result<std::vector<DataRange>> data_ranges(File& file) override;
    std::error_code seek(File& file, std::uint64_t offset) override;
    std::error_code set_size(File& file, std::uint64_t size) override;
    std::error_code set_times(File& file, const FileTimes& times) override;
    std::error_code set_bits(File& file, std::uint32_t bits) override;
    std::error_code set_bits(const Folder& folder, std::uint32_t bits) override;
    std::error_code flush(File& file, Flush how) override;
    std::error_code close(File& file) override;
};

}  // namespace larkspan::store::native
