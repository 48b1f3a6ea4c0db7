#include "platform/current_user_windows.h"

#include <windows.h>
// After windows.h, which they need.
#include <lmcons.h>
#include <sddl.h>

#include <memory>
#include <system_error>

#include "platform/windows_handle.h"

namespace larkspan::platform {

namespace {

[[noreturn]] void fail(const char* what) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), what);
}

}  // namespace

std::wstring current_user_sid() {
    HANDLE raw_token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw_token)) {
        fail("cannot read this user's identity");
    }
    const Handle token(raw_token);
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    auto buffer = std::make_unique<std::byte[]>(size > 0 ? size : 1);
    if (size == 0 || !GetTokenInformation(token.get(), TokenUser, buffer.get(), size, &size)) {
        fail("cannot read this user's identity");
    }
    const PSID sid = reinterpret_cast<const TOKEN_USER*>(buffer.get())->User.Sid;
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text)) {
        fail("cannot read this user's identity");
    }
    std::wstring result(text);
    LocalFree(text);
    return result;
}

std::wstring current_user_name() {
    wchar_t buffer[UNLEN + 1];
    DWORD size = UNLEN + 1;
    if (!GetUserNameW(buffer, &size) || size == 0) {
        fail("cannot read this user's name");
    }
    return std::wstring(buffer, size - 1);  // the count includes the terminating zero
}

}  // namespace larkspan::platform
