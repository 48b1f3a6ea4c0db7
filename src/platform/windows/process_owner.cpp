#include "platform/windows/process_owner.h"

// After windows.h, which they need.
#include <lmcons.h>
#include <sddl.h>
#include <tlhelp32.h>

#include <memory>
#include <system_error>

#include "platform/windows/handle.h"

namespace larkspan::platform {

namespace {

// The TOKEN_USER of `process`'s token, in a buffer of the size the system asks for.
std::unique_ptr<std::byte[]> token_user(HANDLE process) {
    HANDLE raw_token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &raw_token)) {
        return nullptr;
    }
    const Handle token(raw_token);
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size == 0) {
        return nullptr;
    }
    auto buffer = std::make_unique<std::byte[]>(size);
    if (!GetTokenInformation(token.get(), TokenUser, buffer.get(), size, &size)) {
        return nullptr;
    }
    return buffer;
}

PSID user_sid(const std::unique_ptr<std::byte[]>& user) {
    return reinterpret_cast<const TOKEN_USER*>(user.get())->User.Sid;
}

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

bool runs_as_current_user(DWORD process_id) noexcept {
    try {
        // The least access that still reads the owner; it is granted for processes of other
        // sessions too, where their owner may be us.
        const Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
        if (!process.valid()) {
            return false;
        }
        const auto theirs = token_user(process.get());
        const auto ours = token_user(GetCurrentProcess());
        return theirs && ours && EqualSid(user_sid(theirs), user_sid(ours));
    } catch (...) {
        return false;
    }
}

std::vector<DWORD> processes_named(const wchar_t* image_name,
                                   const std::function<bool(DWORD)>& belongs) {
    std::vector<DWORD> found;
    const Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.valid()) {
        return found;
    }
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        if (CompareStringOrdinal(entry.szExeFile, -1, image_name, -1, TRUE) == CSTR_EQUAL &&
            belongs(entry.th32ProcessID)) {
            found.push_back(entry.th32ProcessID);
        }
    }
    return found;
}

}  // namespace larkspan::platform
