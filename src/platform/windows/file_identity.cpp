#include <windows.h>

#include <string>

#include "platform/file_identity.h"
#include "platform/windows/handle.h"
#include "platform/windows/long_name.h"

namespace larkspan::platform {

std::optional<FileIdentity> file_identity(const std::filesystem::path& path) noexcept {
    try {
        // The long form, so a path of any length can be looked at.
        const std::wstring text = long_name(path);
        // Backup semantics open folders too; no access is needed to read the identity.
        const Handle handle(
            CreateFileW(text.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        BY_HANDLE_FILE_INFORMATION info{};
        if (!handle.valid() || !GetFileInformationByHandle(handle.get(), &info)) {
            return std::nullopt;
        }
        return FileIdentity{
            info.dwVolumeSerialNumber,
            (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace larkspan::platform
