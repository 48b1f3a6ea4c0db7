#pragma once

#include "store/file_system.h"
#include "store/held_retry.h"

namespace larkspan::store {

// A FileSystem that tries again, for a while (store/held_retry.h), the calls another
// program's open file can block: renames and removals, and the making of the lock files
// and folders the program works under while an earlier entry of that name is still on its
// way out. A name that is free is refused by its folder, not held: that fails at once.
// Every other call goes straight to `inner`; above all, opening and reading files are
// never waited on, so the browser's data folder is read as it is, while the browser may
// still run. A call that is still blocked when the time is up fails with its error marked
// as held too long.
class HeldFileRetry final : public FileSystem {
  public:
    HeldFileRetry(FileSystem& inner, RetryClock& clock, RetryLimits limits = {});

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
    Result<platform::FileIdentity> identity(const std::filesystem::path& path) override;
    std::error_code rename(const std::filesystem::path& from, const std::filesystem::path& to,
                           bool replace) override;
    std::error_code flush_entries(const std::filesystem::path& folder) override;
    std::error_code flush_file_system(const std::filesystem::path& folder) override;
    Result<std::uintmax_t> free_space(const std::filesystem::path& folder) override;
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
    std::error_code set_times(File& file, const FileTimes& times) override;
    std::error_code set_bits(File& file, std::uint32_t bits) override;
    std::error_code set_bits(const Folder& folder, std::uint32_t bits) override;
    std::error_code flush(File& file, Flush how) override;
    std::error_code close(File& file) override;
    std::size_t concurrency() const override;

  private:
    std::error_code retried(const std::function<std::error_code()>& attempt);
    // The same for making the entry `path`: a name that is free is not held by anyone.
    std::error_code retried_making(const std::filesystem::path& path,
                                   const std::function<std::error_code()>& attempt);

    FileSystem& inner_;
    RetryClock& clock_;
    const RetryLimits limits_;
};

}  // namespace larkspan::store
