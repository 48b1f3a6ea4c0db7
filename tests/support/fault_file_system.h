#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include "store/fs/file_system.h"

// A file system that fails a chosen call, for tests: every call goes to the real one
// beneath, counted, except the one chosen, which fails with a chosen error and no effect.
// As a crash, it goes dead there instead: that call and every later one fail without any
// effect, as if the program had ended; open handles are still closed, as the system
// closes them at a program's end. Without a fault it only counts. Every call is counted
// and its handles (folders, files, locks) are its own, carrying their paths, so it makes
// each call itself rather than forwarding any (store/fs/forwarding_file_system.h): a call
// forwarded as it is would hand the real file system a handle it never made.
namespace larkspan::test {

enum class Call {
    open_folder,
    open_parent,
    list,
    status,
    make_folder,
    remove,
    link,
    read_link,
    make_link,
    rename,
    flush_entries,
    flush_file_system,
    free_space,
    identity,
    lock,
    unlock,
    open_file,
    create_file,
    read,
    write,
    copy_range,
    data_ranges,
    seek,
    set_size,
    set_times,
    set_bits,
    flush,
    close,
};

const char* name_of(Call call);

// One call as it was made: its number (from 1), its kind and the path it was about.
struct CallRecord {
    std::size_t number = 0;
    Call kind = Call::open_folder;
    std::filesystem::path path;
};

struct Fault {
    // The `nth` call (from 1) among those of `kind` on `path`, where these are given;
    // 0: none.
    std::size_t nth = 0;
    std::optional<Call> kind{};
    std::optional<std::filesystem::path> path{};
    // Or whichever path this accepts, where a test knows only a part of it.
    std::function<bool(const std::filesystem::path&)> on{};
    std::error_code error = std::make_error_code(std::errc::io_error);
    // How many matching calls fail, from the `nth` on.
    std::size_t times = 1;
    // Every matching call from the `nth` on fails.
    bool onwards = false;
    bool crash = false;
};

class FaultFileSystem final : public store::FileSystem {
  public:
    explicit FaultFileSystem(store::FileSystem& real, Fault fault = {});

    // How many calls were made so far (failed ones included, dead ones not).
    std::size_t calls() const { return calls_; }
    // Every call made so far, in order.
    std::vector<CallRecord> log() const;
    // The first call the fault hit, once it has.
    std::optional<CallRecord> hit() const;
    // Told of each call before it is made (or failed), from the thread that makes it. It
    // may throw, to end the operation there as a failure or a stop would. It may be changed
    // while other threads make calls, as a job's last removal may still run.
    void set_before_call(std::function<void(const CallRecord&)> hook);
    // Stands in for the disk's free space, where set.
    std::function<std::uintmax_t(const std::filesystem::path& folder)> free_space_answer;
    // How many calls at once it takes, as FileSystem::concurrency says; 1 makes every
    // operation call it in one set order, run after run.
    std::size_t calls_at_once;

    std::size_t concurrency() const override { return calls_at_once; }

    store::Result<std::unique_ptr<store::Folder>> open_folder(const std::filesystem::path& path,
                                                              bool follow_link) override;
    store::Result<std::unique_ptr<store::Folder>> open_folder(
        const store::Folder& parent, const std::filesystem::path& name) override;
    store::Result<std::unique_ptr<store::Folder>> open_parent(const store::Folder& folder) override;
    store::Result<std::vector<store::Entry>> list(const store::Folder& folder) override;
    store::Result<store::FileInfo> status(const store::Folder& folder,
                                          const std::filesystem::path& name,
                                          bool follow_link) override;
    store::Result<store::FileInfo> status(const std::filesystem::path& path,
                                          bool follow_link) override;
    std::error_code make_folder(const store::Folder& parent,
                                const std::filesystem::path& name) override;
    std::error_code make_folder(const std::filesystem::path& path) override;
    std::error_code remove(const store::Folder& folder, const store::Entry& entry) override;
    store::Result<store::FolderLink> read_link(const store::Folder& folder,
                                               const std::filesystem::path& name) override;
    std::error_code make_link(const store::Folder& folder, const std::filesystem::path& name,
                              const store::FolderLink& link) override;
    std::error_code link(const store::Folder& from, const store::Folder& to,
                         const std::filesystem::path& name) override;
    std::error_code rename(const std::filesystem::path& from, const std::filesystem::path& to,
                           bool replace) override;
    std::error_code flush_entries(const std::filesystem::path& folder) override;
    std::error_code flush_file_system(const std::filesystem::path& folder) override;
    store::Result<std::uintmax_t> free_space(const std::filesystem::path& folder) override;
    store::Result<platform::FileIdentity> identity(const std::filesystem::path& path,
                                                   bool follow_link) override;
    store::Result<std::unique_ptr<store::Lock>> lock(const std::filesystem::path& path,
                                                     store::LockKind kind) override;
    std::error_code unlock(store::Lock& lock) override;
    store::Result<std::unique_ptr<store::File>> open_file(
        const store::Folder& folder, const std::filesystem::path& name) override;
    store::Result<store::NewFile> create_file(const store::Folder& folder,
                                              const std::filesystem::path& name,
                                              store::Creation how,
                                              std::optional<std::uint32_t> bits) override;
    store::Result<store::FileInfo> status(const store::File& file) override;
    store::Result<std::size_t> read(store::File& file, std::span<char> buffer) override;
    store::Result<std::size_t> write(store::File& file, std::span<const char> bytes) override;
    store::Result<std::size_t> copy_range(store::File& from, store::File& to,
                                          std::size_t length) override;
    store::Result<std::vector<store::DataRange>> data_ranges(store::File& file) override;
    std::error_code seek(store::File& file, std::uint64_t offset) override;
    std::error_code set_size(store::File& file, std::uint64_t size) override;
    std::error_code set_times(store::File& file, const store::FileTimes& times) override;
    std::error_code set_bits(store::File& file, std::uint32_t bits) override;
    std::error_code set_bits(const store::Folder& folder, std::uint32_t bits) override;
    std::error_code flush(store::File& file, store::Flush how) override;
    std::error_code close(store::File& file) override;

  private:
    // Counts the call; its error when it is to fail instead of being made.
    std::error_code enter(Call kind, const std::filesystem::path& path);

    store::FileSystem& real_;
    const Fault fault_;
    mutable std::mutex mutex_;
    std::atomic<std::size_t> calls_{0};
    std::size_t matching_ = 0;
    bool dead_ = false;
    std::optional<CallRecord> hit_;
    // Shared, so that each call takes it with a count, not a copy of what it holds.
    std::shared_ptr<const std::function<void(const CallRecord&)>> before_call_;
    std::vector<CallRecord> log_;
};

}  // namespace larkspan::test
