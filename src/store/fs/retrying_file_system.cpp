#include "store/fs/retrying_file_system.h"

#include "store/fs/error_kinds.h"

namespace larkspan::store {

namespace fs = std::filesystem;

RetryingFileSystem::RetryingFileSystem(FileSystem& inner, RetryClock& clock, RetryLimits limits)
    : ForwardingFileSystem(inner), clock_(clock), limits_(limits) {}

std::error_code RetryingFileSystem::retried(const std::function<std::error_code()>& attempt) {
    return retry_while_held(clock_, limits_, attempt, says_held);
}

std::error_code RetryingFileSystem::retried_making(
    const fs::path& path, const std::function<std::error_code()>& attempt) {
    return retry_while_held(clock_, limits_, attempt, [&](const std::error_code& error) {
        if (!says_held(error)) {
            return false;
        }
        // A name on its way out still stands (and cannot be looked at either); a free one
        // was refused by its folder, which no wait changes.
        const auto info = inner().status(path, false);
        return info.ok() || !says_gone(info.error());
    });
}

std::error_code RetryingFileSystem::make_folder(const fs::path& path) {
    return retried_making(path, [&] { return inner().make_folder(path); });
}

std::error_code RetryingFileSystem::remove(const Folder& folder, const Entry& entry) {
    return retried([&] { return inner().remove(folder, entry); });
}

std::error_code RetryingFileSystem::rename(const fs::path& from, const fs::path& to, bool replace) {
    return retried([&] { return inner().rename(from, to, replace); });
}

Result<std::unique_ptr<Lock>> RetryingFileSystem::lock(const fs::path& path, LockKind kind) {
    // Another holder's claim is no error but an answer (null), given at once.
    std::optional<Result<std::unique_ptr<Lock>>> taken;
    const std::error_code error = retried_making(path, [&] {
        taken.emplace(inner().lock(path, kind));
        return taken->error();
    });
    if (error) {
        return error;
    }
    return std::move(*taken);
}

}  // namespace larkspan::store
