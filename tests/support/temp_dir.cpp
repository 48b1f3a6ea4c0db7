#include "support/temp_dir.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace larkspan::test {

namespace fs = std::filesystem;

namespace {

void make_writable(const fs::path& root) {
    std::error_code error;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, error);
    if (!fs::is_directory(fs::symlink_status(root, error))) {
        return;
    }
    for (auto it = fs::recursive_directory_iterator(
             root, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_symlink(error)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
        }
    }
}

}  // namespace

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
#ifdef _WIN32
    const auto process = GetCurrentProcessId();
#else
    const auto process = getpid();
#endif
    path_ = fs::temp_directory_path() / ("larkspan-test-" + std::to_string(process) + "-" +
                                         std::to_string(stamp) + "-" + std::to_string(counter++));
    fs::create_directories(path_);
    // Compare like the program does: resolved, so links in the temp path do not matter.
    path_ = fs::canonical(path_);
}

TempDir::~TempDir() {
    make_writable(path_);
    std::error_code error;
    fs::remove_all(path_, error);
}

void write_file(const fs::path& file, std::string_view content) {
    if (file.has_parent_path()) {
        fs::create_directories(file.parent_path());
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) {
        throw std::runtime_error("cannot write test file");
    }
}

std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool write_sparse_file(const fs::path& file, std::uint64_t size,
                       const std::vector<FilePiece>& pieces) {
    write_file(file, "");
    fs::resize_file(file, size);
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    for (const auto& piece : pieces) {
        out.seekp(static_cast<std::streamoff>(piece.offset));
        out.write(piece.bytes.data(), static_cast<std::streamsize>(piece.bytes.size()));
    }
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write test file");
    }
    return bytes_on_disk(file) < size;
}

std::uint64_t bytes_on_disk(const fs::path& file) {
#ifdef _WIN32
    return fs::file_size(file);
#else
    struct stat info {};
    if (stat(file.c_str(), &info) != 0) {
        throw std::runtime_error("cannot look at test file");
    }
    return static_cast<std::uint64_t>(info.st_blocks) * 512;
#endif
}

bool permission_bits_bind() {
#ifdef _WIN32
    return false;
#else
    return geteuid() != 0;
#endif
}

fs::path extended(const fs::path& path) {
#ifdef _WIN32
    std::wstring text = fs::absolute(path).lexically_normal().wstring();
    for (auto& c : text) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    return fs::path(L"\\\\?\\" + text);
#else
    return path;
#endif
}

void set_environment(const char* name, const fs::path* value) {
#ifdef _WIN32
    const std::wstring wide_name(name, name + std::char_traits<char>::length(name));
    SetEnvironmentVariableW(wide_name.c_str(), value ? value->c_str() : nullptr);
    _wputenv_s(wide_name.c_str(), value ? value->c_str() : L"");
#else
    if (value) {
        setenv(name, value->c_str(), 1);
    } else {
        unsetenv(name);
    }
#endif
}

#ifdef _WIN32
ExclusiveOpen::ExclusiveOpen(const fs::path& file) {
    const HANDLE handle =
        CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    handle_ = handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

ExclusiveOpen::~ExclusiveOpen() {
    if (handle_ != nullptr) {
        CloseHandle(handle_);
    }
}
#else
ExclusiveOpen::ExclusiveOpen(const fs::path&) {}
ExclusiveOpen::~ExclusiveOpen() = default;
#endif

bool try_create_directory_link(const fs::path& target, const fs::path& link) {
    std::error_code error;
    fs::create_directory_symlink(target, link, error);
    return !error;
}

bool try_create_file_link(const fs::path& target, const fs::path& link) {
    std::error_code error;
    fs::create_symlink(target, link, error);
    return !error;
}

fs::path folder_on_another_file_system(const fs::path& here) {
#ifdef _WIN32
    (void)here;
    return {};
#else
    // Shared memory is a file system of its own on Linux.
    const fs::path candidate = "/dev/shm";
    struct stat ours {};
    struct stat theirs {};
    if (stat(here.c_str(), &ours) != 0 || stat(candidate.c_str(), &theirs) != 0 ||
        !S_ISDIR(theirs.st_mode) || ours.st_dev == theirs.st_dev ||
        access(candidate.c_str(), W_OK) != 0) {
        return {};
    }
    return candidate / ("larkspan-test-" + here.filename().string());
#endif
}

bool try_make_pipe(const fs::path& path) {
#ifdef _WIN32
    (void)path;
    return false;
#else
    return mkfifo(path.c_str(), 0600) == 0;
#endif
}

}  // namespace larkspan::test
