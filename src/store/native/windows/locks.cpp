#include <memory>
#include <utility>

#include "store/native/native_file_system.h"
#include "store/native/windows/windows_handles.h"

namespace larkspan::store::native {

namespace fs = std::filesystem;

namespace {

// Held with no sharing: no one else can open the file meanwhile, and the system removes
// it when the handle closes, however the program ends.
struct WindowsLock final : Lock {
    explicit WindowsLock(HANDLE file) : handle(file) {}
    ~WindowsLock() override { release(); }
    BOOL release() {
        return handle == INVALID_HANDLE_VALUE ||
               CloseHandle(std::exchange(handle, INVALID_HANDLE_VALUE));
    }
    HANDLE handle;
};

}  // namespace

Result<std::unique_ptr<Lock>> NativeFileSystem::lock(const fs::path& path) {
    const HANDLE file =
        CreateFileW(long_form(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_SHARING_VIOLATION) {
            return std::unique_ptr<Lock>();
        }
        return last_error();
    }
    return std::unique_ptr<Lock>(std::make_unique<WindowsLock>(file));
}

std::error_code NativeFileSystem::unlock(Lock& lock) {
    return static_cast<WindowsLock&>(lock).release() ? std::error_code() : last_error();
}

}  // namespace larkspan::store::native
