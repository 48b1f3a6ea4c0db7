#include "store/fs/native/native_calls.h"
#include "store/fs/native/windows/windows_handles.h"

namespace larkspan::store::native {

namespace fs = std::filesystem;

std::error_code NativeFileSystem::flush_entries(const fs::path&) {
    return {};  // renames are written through (MOVEFILE_WRITE_THROUGH)
}

std::error_code NativeFileSystem::flush_file_system(const fs::path&) {
    return {};  // the files were flushed one by one as they were written
}

Result<std::uintmax_t> NativeFileSystem::free_space(const fs::path& folder) {
    ULARGE_INTEGER available{};
    const std::wstring path = join(long_form(folder), L"");
    if (!GetDiskFreeSpaceExW(path.c_str(), &available, nullptr, nullptr)) {
        return last_error();
    }
    return static_cast<std::uintmax_t>(available.QuadPart);
}

}  // namespace larkspan::store::native
