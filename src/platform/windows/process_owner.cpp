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

[[noreturn]] void fail(const char* what) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), what);
}

// The TOKEN_USER of `process`'s token, in a buffer of the size the system asks for. Throws
// std::system_error, saying `what`, when it cannot be read.
std::unique_ptr<std::byte[]> token_user(HANDLE process, const char* what) {
    HANDLE raw_token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &raw_token)) {
        fail(what);
    }
    const Handle token(raw_token);
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size == 0) {
        fail(what);
    }
    auto buffer = std::make_unique<std::byte[]>(size);
    if (!GetTokenInformation(token.get(), TokenUser, buffer.get(), size, &size)) {
        fail(what);
    }
    return buffer;
}

PSID user_sid(const std::unique_ptr<std::byte[]>& user) {
    return reinterpret_cast<const TOKEN_USER*>(user.get())->User.Sid;
}

constexpr const char* identity_unread = "cannot read this user's identity";

}  // namespace

std::wstring current_user_sid() {
    const auto user = token_user(GetCurrentProcess(), identity_unread);
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(user_sid(user), &text)) {
        fail(identity_unread);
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
        const auto theirs = token_user(process.get(), "cannot read a process's owner");
        const auto ours = token_user(GetCurrentProcess(), identity_unread);
        return EqualSid(user_sid(theirs), user_sid(ours));
    } catch (...) {
        return false;  // unread, or out of memory: not known to be ours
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
