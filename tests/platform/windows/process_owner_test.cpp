// Windows only: this process's user, by identifier and by name, is one account.
#include "platform/windows/process_owner.h"

#include <sddl.h>

#include <gtest/gtest.h>

#include <string>

namespace larkspan::platform {
namespace {

// The account name the system gives for the identifier `sid` (as text), or empty.
std::wstring account_of(const std::wstring& sid) {
    PSID binary = nullptr;
    if (!ConvertStringSidToSidW(sid.c_str(), &binary)) {
        return {};
    }
    wchar_t name[256];
    DWORD name_size = 256;
    wchar_t domain[256];
    DWORD domain_size = 256;
    SID_NAME_USE use{};
    const bool found =
        LookupAccountSidW(nullptr, binary, name, &name_size, domain, &domain_size, &use);
    LocalFree(binary);
    return found ? std::wstring(name, name_size) : std::wstring{};
}

TEST(CurrentUser, TheIdentifierNamesTheSameAccountAsTheName) {
    const std::wstring sid = current_user_sid();
    EXPECT_EQ(sid.rfind(L"S-1-", 0), 0u) << "an identifier as text";
    const std::wstring name = current_user_name();
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(account_of(sid), name);
}

}  // namespace
}  // namespace larkspan::platform
