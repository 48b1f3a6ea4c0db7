#include "store/held_file_retry.h"

#include "store/error_kinds.h"

namespace larkspan::store {

namespace fs = std::filesystem;

HeldFileRetry::HeldFileRetry(FileSystem& inner, RetryClock& clock, RetryLimits limits)
    : inner_(inner), clock_(clock), limits_(limits) {}

std::error_code HeldFileRetry::retried(const std::function<std::error_code()>& attempt) {
    return retry_while_held(clock_, limits_, attempt, says_held);
}

std::error_code HeldFileRetry::retried_making(const fs::path& path,
                                              const std::function<std::error_code()>& attempt) {
    return retry_while_held(clock_, limits_, attempt, [&](const std::error_code& error) {
        if (!says_held(error)) {
            return false;
        }
        // A name on its way out still stands (and cannot be looked at either); a free one
        // was refused by its folder, which no wait changes.
        const auto info = inner_.status(path, false);
        return info.ok() || !says_gone(info.error());
    });
}

std::error_code HeldFileRetry::make_folder(const fs::path& path) {
    return retried_making(path, [&] { return inner_.make_folder(path); });
}

std::error_code HeldFileRetry::remove(const Folder& folder, const Entry& entry) {
    return retried([&] { return inner_.remove(folder, entry); });
}

std::error_code HeldFileRetry::rename(const fs::path& from, const fs::path& to, bool replace) {
    return retried([&] { return inner_.rename(from, to, replace); });
}

Result<std::unique_ptr<Lock>> HeldFileRetry::lock(const fs::path& path, LockKind kind) {
    // Another holder's claim is no error but an answer (null), given at once.
    std::optional<Result<std::unique_ptr<Lock>>> taken;
    const std::error_code error = retried_making(path, [&] {
        taken.emplace(inner_.lock(path, kind));
        return taken->error();
    });
    if (error) {
        return error;
    }
    return std::move(*taken);
}

// Straight through.

Result<std::unique_ptr<Folder>> HeldFileRetry::open_folder(const fs::path& path, bool follow_link) {
    return inner_.open_folder(path, follow_link);
}

Result<std::unique_ptr<Folder>> HeldFileRetry::open_folder(const Folder& parent,
                                                           const fs::path& name) {
    return inner_.open_folder(parent, name);
}

Result<std::unique_ptr<Folder>> HeldFileRetry::open_parent(const Folder& folder) {
    return inner_.open_parent(folder);
}

Result<std::vector<Entry>> HeldFileRetry::list(const Folder& folder) {
    return inner_.list(folder);
}

Result<FileInfo> HeldFileRetry::status(const Folder& folder, const fs::path& name,
                                       bool follow_link) {
    return inner_.status(folder, name, follow_link);
}

Result<FileInfo> HeldFileRetry::status(const fs::path& path, bool follow_link) {
    return inner_.status(path, follow_link);
}

std::error_code HeldFileRetry::make_folder(const Folder& parent, const fs::path& name) {
    return inner_.make_folder(parent, name);
}

Result<FolderLink> HeldFileRetry::read_link(const Folder& folder, const fs::path& name) {
    return inner_.read_link(folder, name);
}

std::error_code HeldFileRetry::make_link(const Folder& folder, const fs::path& name,
                                         const FolderLink& link) {
    return inner_.make_link(folder, name, link);
}

std::error_code HeldFileRetry::link(const Folder& from, const Folder& to, const fs::path& name) {
    return inner_.link(from, to, name);
}

Result<platform::FileIdentity> HeldFileRetry::identity(const fs::path& path) {
    return inner_.identity(path);
}

std::error_code HeldFileRetry::flush_entries(const fs::path& folder) {
    return inner_.flush_entries(folder);
}

std::error_code HeldFileRetry::flush_file_system(const fs::path& folder) {
    return inner_.flush_file_system(folder);
}

Result<std::uintmax_t> HeldFileRetry::free_space(const fs::path& folder) {
    return inner_.free_space(folder);
}

std::error_code HeldFileRetry::unlock(Lock& lock) {
    return inner_.unlock(lock);
}

Result<std::unique_ptr<File>> HeldFileRetry::open_file(const Folder& folder, const fs::path& name) {
    return inner_.open_file(folder, name);
}

Result<NewFile> HeldFileRetry::create_file(const Folder& folder, const fs::path& name, Creation how,
                                           std::optional<std::uint32_t> bits) {
    return inner_.create_file(folder, name, how, bits);
}

Result<FileInfo> HeldFileRetry::status(const File& file) {
    return inner_.status(file);
}

Result<std::size_t> HeldFileRetry::read(File& file, std::span<char> buffer) {
    return inner_.read(file, buffer);
}

Result<std::size_t> HeldFileRetry::write(File& file, std::span<const char> bytes) {
    return inner_.write(file, bytes);
}

Result<std::size_t> HeldFileRetry::copy_range(File& from, File& to, std::size_t length) {
    return inner_.copy_range(from, to, length);
}

std::error_code HeldFileRetry::set_times(File& file, const FileTimes& times) {
    return inner_.set_times(file, times);
}

std::error_code HeldFileRetry::set_bits(File& file, std::uint32_t bits) {
    return inner_.set_bits(file, bits);
}

std::error_code HeldFileRetry::set_bits(const Folder& folder, std::uint32_t bits) {
    return inner_.set_bits(folder, bits);
}

std::error_code HeldFileRetry::flush(File& file, Flush how) {
    return inner_.flush(file, how);
}

std::error_code HeldFileRetry::close(File& file) {
    return inner_.close(file);
}

std::size_t HeldFileRetry::concurrency() const {
    return inner_.concurrency();
}

}  // namespace larkspan::store
