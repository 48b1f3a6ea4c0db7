#pragma once

#include "store/fs/forwarding_file_system.h"
#include "store/fs/retry_rule.h"

namespace larkspan::store {

// A FileSystem that tries again, for a while (store/fs/retry_rule.h), the calls another
// program's open file can block: renames and removals, and the making of the lock files
// and folders the program works under while an earlier entry of that name is still on its
// way out. A name that is free is refused by its folder, not held: that fails at once.
// Every other call goes straight to `inner`; above all, opening and reading files are
// never waited on, so the browser's data folder is read as it is, while the browser may
// still run. A call that is still blocked when the time is up fails with its error marked
// as held too long.
class RetryingFileSystem final : public ForwardingFileSystem {
  public:
    RetryingFileSystem(FileSystem& inner, RetryClock& clock, RetryLimits limits = {});

    using ForwardingFileSystem::make_folder;
    std::error_code make_folder(const std::filesystem::path& path) override;
    std::error_code remove(const Folder& folder, const Entry& entry) override;
    std::error_code rename(const std::filesystem::path& from, const std::filesystem::path& to,
                           bool replace) override;
    Result<std::unique_ptr<Lock>> lock(const std::filesystem::path& path, LockKind kind) override;

  private:
    std::error_code retried(const std::function<std::error_code()>& attempt);
    // The same for making the entry `path`: a name that is free is not held by anyone.
    std::error_code retried_making(const std::filesystem::path& path,
                                   const std::function<std::error_code()>& attempt);

    RetryClock& clock_;
    const RetryLimits limits_;
};

}  // namespace larkspan::store
