#pragma once

// Windows only: RAII for the system's handles.
#include <windows.h>

namespace larkspan::platform {

// Owns a handle and closes it with `Close`; both "no handle" values count as empty.
template <BOOL(WINAPI* Close)(HANDLE)>
class OwnedHandle {
  public:
    explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() {
        if (valid()) {
            Close(handle_);
        }
    }
    bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }

  private:
    HANDLE handle_;
};

using Handle = OwnedHandle<CloseHandle>;
using FindHandle = OwnedHandle<FindClose>;

}  // namespace larkspan::platform
