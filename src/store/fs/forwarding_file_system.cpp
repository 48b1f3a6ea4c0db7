/*
 * Turns each call into the same call on the one wrapped file system and hands back its result or
 * error untouched. Nothing is retried, cached or checked on the way, so a call fails here just
 * when it fails there. Control runs one way: when the inner file system uses its own methods, it
 * doesn't come back through a derived class's overrides, so overriding status, say, leaves what
 * rename does inside the inner one as it was. A handle got from one call, such as open_file, goes
 * back to the same inner object in later ones, such as read and close.
 */
#include "store/fs/forwarding_file_system.h"

namespace larkspan::store {

namespace fs = std::filesystem;

// Has to be forwarded like the rest: a class that leaves it out, as NativeFileSystem does, answers
// with FileSystem's own version, and the wrapped file system would not be asked.
std::size_t ForwardingFileSystem::concurrency() const {
    return inner_.concurrency();
}

Result<std::unique_ptr<Folder>> ForwardingFileSystem::open_folder(const fs::path& path,
                                                                  bool follow_link) {
    return inner_.open_folder(path, follow_link);
}

// Stands apart from the path form above. A derived class that changes how folders are opened must
// override both, or opening by parent handle still goes straight to the inner file system.
Result<std::unique_ptr<Folder>> ForwardingFileSystem::open_folder(const Folder& parent,
                                                                  const fs::path& name) {
    return inner_.open_folder(parent, name);
}

Result<std::unique_ptr<Folder>> ForwardingFileSystem::open_parent(const Folder& folder) {
    return inner_.open_parent(folder);
}

Result<std::vector<Entry>> ForwardingFileSystem::list(const Folder& folder) {
    return inner_.list(folder);
}

Result<FileInfo> ForwardingFileSystem::status(const Folder& folder, const fs::path& name,
                                              bool follow_link) {
    return inner_.status(folder, name, follow_link);
}

Result<FileInfo> ForwardingFileSystem::status(const fs::path& path, bool follow_link) {
    return inner_.status(path, follow_link);
}

std::error_code ForwardingFileSystem::make_folder(const Folder& parent, const fs::path& name) {
    return inner_.make_folder(parent, name);
}

std::error_code ForwardingFileSystem::make_folder(const fs::path& path) {
    return inner_.make_folder(path);
}

std::error_code ForwardingFileSystem::remove(const Folder& folder, const Entry& entry) {
    return inner_.remove(folder, entry);
}

Result<FolderLink> ForwardingFileSystem::read_link(const Folder& folder, const fs::path& name) {
    return inner_.read_link(folder, name);
}

std::error_code ForwardingFileSystem::make_link(const Folder& folder, const fs::path& name,
                                                const FolderLink& link) {
    return inner_.make_link(folder, name, link);
}

std::error_code ForwardingFileSystem::link(const Folder& from, const Folder& to,
                                           const fs::path& name) {
    return inner_.link(from, to, name);
}

std::error_code ForwardingFileSystem::rename(const fs::path& from, const fs::path& to,
                                             bool replace) {
    return inner_.rename(from, to, replace);
}

std::error_code ForwardingFileSystem::flush_entries(const fs::path& folder) {
    return inner_.flush_entries(folder);
}

std::error_code ForwardingFileSystem::flush_file_system(const fs::path& folder) {
    return inner_.flush_file_system(folder);
}

Result<std::uintmax_t> ForwardingFileSystem::free_space(const fs::path& folder) {
    return inner_.free_space(folder);
}

Result<platform::FileIdentity> ForwardingFileSystem::identity(const fs::path& path,
                                                              bool follow_link) {
    return inner_.identity(path, follow_link);
}

Result<std::unique_ptr<Lock>> ForwardingFileSystem::lock(const fs::path& path, LockKind kind) {
    return inner_.lock(path, kind);
}

std::error_code ForwardingFileSystem::unlock(Lock& lock) {
    return inner_.unlock(lock);
}

Result<std::unique_ptr<File>> ForwardingFileSystem::open_file(const Folder& folder,
                                                              const fs::path& name) {
    return inner_.open_file(folder, name);
}

// The NewFile comes back whole, including its word on whether the file already has its bits. A
// derived class that alters `bits` or `how` must keep that answer true, since it tells the caller
// whether set_bits is still needed.
Result<NewFile> ForwardingFileSystem::create_file(const Folder& folder, const fs::path& name,
                                                  Creation how, std::optional<std::uint32_t> bits) {
    return inner_.create_file(folder, name, how, bits);
}

Result<FileInfo> ForwardingFileSystem::status(const File& file) {
    return inner_.status(file);
}

Result<std::size_t> ForwardingFileSystem::read(File& file, std::span<char> buffer) {
    return inner_.read(file, buffer);
}

// One call here is one call there, with no loop to finish the job. The count can be less than
// bytes.size(), so a derived class that counts or limits bytes must go by the returned number:
// 4096 offered and 1000 written is 1000.
Result<std::size_t> ForwardingFileSystem::write(File& file, std::span<const char> bytes) {
    return inner_.write(file, bytes);
}

// These bytes don't pass through read or write of this object. A derived class that watches or
// changes content in those two must override this one as well, or it misses whatever is copied
// this way.
Result<std::size_t> ForwardingFileSystem::copy_range(File& from, File& to, std::size_t length) {
    return inner_.copy_range(from, to, length);
}

Result<std::vector<DataRange>> ForwardingFileSystem::data_ranges(File& file) {
    return inner_.data_ranges(file);
}

std::error_code ForwardingFileSystem::seek(File& file, std::uint64_t offset) {
    return inner_.seek(file, offset);
}

std::error_code ForwardingFileSystem::set_size(File& file, std::uint64_t size) {
    return inner_.set_size(file, size);
}

std::error_code ForwardingFileSystem::set_times(File& file, const FileTimes& times) {
    return inner_.set_times(file, times);
}

std::error_code ForwardingFileSystem::set_bits(File& file, std::uint32_t bits) {
    return inner_.set_bits(file, bits);
}

std::error_code ForwardingFileSystem::set_bits(const Folder& folder, std::uint32_t bits) {
    return inner_.set_bits(folder, bits);
}

std::error_code ForwardingFileSystem::flush(File& file, Flush how) {
    return inner_.flush(file, how);
}

std::error_code ForwardingFileSystem::close(File& file) {
    return inner_.close(file);
}

}  // namespace larkspan::store
