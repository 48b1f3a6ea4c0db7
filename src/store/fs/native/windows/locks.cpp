#include <memory>
#include <utility>

#include "store/fs/native/native_calls.h"
#include "store/fs/native/windows/windows_handles.h"

namespace larkspan::store::native {

namespace fs = std::filesystem;

namespace {

// The claim is the open file itself, by its sharing: an exclusive holder shares it with no
// one, shared holders share reading only. Whoever holds it alone opens it to be removed
// when the handle closes, however the program ends.
struct WindowsLock final : Lock {
    WindowsLock(HANDLE file, std::wstring where, LockKind how)
        : handle(file), path(std::move(where)), kind(how) {}
    ~WindowsLock() override { release(); }
    BOOL release() {
        if (handle == INVALID_HANDLE_VALUE) {
            return TRUE;
        }
        const BOOL closed = CloseHandle(std::exchange(handle, INVALID_HANDLE_VALUE));
        if (kind == LockKind::shared) {
            // The last shared holder removes the file: it opens it alone, to be removed at
            // once; while another holds it, that fails and the file stays.
            const HANDLE alone = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
            if (alone != INVALID_HANDLE_VALUE) {
                CloseHandle(alone);
            }
        }
        return closed;
    }
    HANDLE handle;
    std::wstring path;
    LockKind kind;
};

}  // namespace

Result<std::unique_ptr<Lock>> NativeFileSystem::lock(const fs::path& path, LockKind kind) {
    std::wstring where = long_form(path);
    const bool alone = kind == LockKind::exclusive;
    const HANDLE file =
        CreateFileW(where.c_str(), alone ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                    alone ? 0 : FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_HIDDEN | (alone ? FILE_FLAG_DELETE_ON_CLOSE : 0), nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_SHARING_VIOLATION) {
            return std::unique_ptr<Lock>();
        }
        return last_error();
    }
    return std::unique_ptr<Lock>(std::make_unique<WindowsLock>(file, std::move(where), kind));
}

std::error_code NativeFileSystem::unlock(Lock& lock) {
    return static_cast<WindowsLock&>(lock).release() ? std::error_code() : last_error();
}

}  // namespace larkspan::store::native
