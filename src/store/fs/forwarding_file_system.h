/*
 * Lets one file system be layered over another, the native one or a further wrapper, while callers
 * see only FileSystem. An override can do its own work before, after or in place of the plain
 * call, which it reaches through inner(). The sole state added here is the reference to the
 * wrapped object, so several layers built on the same one share it and whatever state it holds.
 */
#pragma once

#include "store/fs/file_system.h"

namespace larkspan::store {

// A FileSystem that passes every call to `inner`, as it is: the base of one that changes a
// few calls and overrides only those. Handles (folders, files, locks) are the inner file
// system's own, so a file system that gives out handles of its own must override every
// call instead.
class ForwardingFileSystem : public FileSystem {
  public:
    // Keeps a reference and takes no ownership: `inner` must outlive this object and every call
    // made through it. Being explicit, it stops a plain FileSystem from turning into a wrapper by
    // an unnoticed conversion.
    explicit ForwardingFileSystem(FileSystem& inner) : inner_(inner) {}

    std::size_t concurrency() const override;
    // In C++, a derived class that declares just one open_folder hides the other when called
    // through the derived type; a using-declaration brings it back. Calls through FileSystem&
    // still find both. The same goes for status, make_folder and set_bits.
    Result<std::unique_ptr<Folder>> open_folder(const std::filesystem::path& path,
                                                bool follow_link) override;
    Result<std::unique_ptr<Folder>> open_folder(const Folder& parent,
                                                const std::filesystem::path& name) override;
    Result<std::unique_ptr<Folder>> open_parent(const Folder& folder) override;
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
    Result<std::size_t> copy_range(File& from, File& to, std::size_t length) override;
    Result<std::vector<DataRange>> data_ranges(File& file) override;
    std::error_code seek(File& file, std::uint64_t offset) override;
    std::error_code set_size(File& file, std::uint64_t size) override;
    std::error_code set_times(File& file, const FileTimes& times) override;
    std::error_code set_bits(File& file, std::uint32_t bits) override;
    std::error_code set_bits(const Folder& folder, std::uint32_t bits) override;
    std::error_code flush(File& file, Flush how) override;
    std::error_code close(File& file) override;

  protected:
    // Gives a non-const reference even from a const method, because the constness of this object
    // doesn't extend to what it refers to. An override calls this to reach the wrapped file
    // system; calling its own method by name instead would recurse.
    FileSystem& inner() const { return inner_; }

  private:
    // Bound once in the constructor and never rebound; as a reference member it also rules out
    // assigning one wrapper to another.
    FileSystem& inner_;
};

}  // namespace larkspan::store
