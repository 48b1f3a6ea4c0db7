#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace larkspan::test {

// A fresh folder under the system's temporary folder, removed with everything in it
// (read-only parts included) when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const {
        return path_ / relative;
    }

  private:
    std::filesystem::path path_;
};

// Writes `content` to `file`, creating its folders.
void write_file(const std::filesystem::path& file, std::string_view content);
std::string read_file(const std::filesystem::path& file);

// Writes a file of `size` bytes that holds `pieces` (each at its offset) and holes
// elsewhere, creating its folders. Whether the file system kept the holes (never on
// Windows, where the C runtime makes none).
struct FilePiece {
    std::uint64_t offset;
    std::string bytes;
};
bool write_sparse_file(const std::filesystem::path& file, std::uint64_t size,
                       const std::vector<FilePiece>& pieces);
// The bytes `file` takes on the disk (its size on Windows).
std::uint64_t bytes_on_disk(const std::filesystem::path& file);

// Whether permission bits keep this process out: not for root, and not on Windows, where
// only the read-only attribute of files exists.
bool permission_bits_bind();

// The path as the test may open it however long it is: with the "\\?\" prefix on Windows,
// where the C runtime otherwise stops at 260 characters; unchanged elsewhere.
std::filesystem::path extended(const std::filesystem::path& path);

// Sets or (with nullptr) removes an environment variable, with a wide value on Windows.
void set_environment(const char* name, const std::filesystem::path* value);

// Holds `file` open so no other opener may read it, as a running program holds its
// database on Windows. Does nothing elsewhere (held() is false there).
class ExclusiveOpen {
  public:
    explicit ExclusiveOpen(const std::filesystem::path& file);
    ~ExclusiveOpen();
    ExclusiveOpen(const ExclusiveOpen&) = delete;
    ExclusiveOpen& operator=(const ExclusiveOpen&) = delete;
    bool held() const { return handle_ != nullptr; }

  private:
    void* handle_ = nullptr;
};

// Creates a symbolic link; false where the system refuses (some Windows setups).
bool try_create_directory_link(const std::filesystem::path& target,
                               const std::filesystem::path& link);
bool try_create_file_link(const std::filesystem::path& target, const std::filesystem::path& link);

// A folder on another file system than `here`, for tests that need the system itself to
// refuse a hard link between the two; empty where there is none (Windows here).
std::filesystem::path folder_on_another_file_system(const std::filesystem::path& here);

// Makes a named pipe; false where the system has none (Windows).
bool try_make_pipe(const std::filesystem::path& path);

}  // namespace larkspan::test
