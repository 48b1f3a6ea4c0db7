#include "support/fault_file_system.h"

namespace larkspan::test {

namespace fs = std::filesystem;
using namespace store;

namespace {

struct FaultFolder final : Folder {
    FaultFolder(std::unique_ptr<Folder> folder, fs::path where)
        : inner(std::move(folder)), path(std::move(where)) {}
    std::unique_ptr<Folder> inner;
    fs::path path;
};

struct FaultFile final : File {
    FaultFile(std::unique_ptr<File> file, fs::path where)
        : inner(std::move(file)), path(std::move(where)) {}
    std::unique_ptr<File> inner;
    fs::path path;
};

struct FaultLock final : Lock {
    FaultLock(std::unique_ptr<Lock> lock, fs::path where)
        : inner(std::move(lock)), path(std::move(where)) {}
    std::unique_ptr<Lock> inner;
    fs::path path;
};

const FaultFolder& ours(const Folder& folder) {
    return static_cast<const FaultFolder&>(folder);
}

FaultFile& ours(File& file) {
    return static_cast<FaultFile&>(file);
}

const FaultFile& ours(const File& file) {
    return static_cast<const FaultFile&>(file);
}

template <class Wrapper, class Handle>
Result<std::unique_ptr<Handle>> wrapped(Result<std::unique_ptr<Handle>> opened,
                                        const fs::path& path) {
    if (!opened) {
        return opened.error();
    }
    if (!*opened) {
        return std::unique_ptr<Handle>();  // a lock another holder has
    }
    return std::unique_ptr<Handle>(std::make_unique<Wrapper>(std::move(*opened), path));
}

}  // namespace

const char* name_of(Call call) {
    static const char* const names[] = {
        "open_folder", "open_parent", "list",          "status",
        "make_folder", "remove",      "link",          "read_link",
        "make_link",   "rename",      "flush_entries", "flush_file_system",
        "free_space",  "identity",    "lock",          "unlock",
        "open_file",   "create_file", "read",          "write",
        "copy_range",  "data_ranges", "seek",          "set_size",
        "set_times",   "set_bits",    "flush",         "close"};
    return names[static_cast<std::size_t>(call)];
}

FaultFileSystem::FaultFileSystem(FileSystem& real, Fault fault)
    : calls_at_once(real.concurrency()), real_(real), fault_(std::move(fault)) {}

std::vector<CallRecord> FaultFileSystem::log() const {
    const std::lock_guard lock(mutex_);
    return log_;
}

std::optional<CallRecord> FaultFileSystem::hit() const {
    const std::lock_guard lock(mutex_);
    return hit_;
}

void FaultFileSystem::set_before_call(std::function<void(const CallRecord&)> hook) {
    const std::lock_guard lock(mutex_);
    before_call_ =
        hook ? std::make_shared<const std::function<void(const CallRecord&)>>(std::move(hook))
             : nullptr;
}

std::error_code FaultFileSystem::enter(Call kind, const fs::path& path) {
    std::unique_lock lock(mutex_);
    if (dead_) {
        return std::make_error_code(std::errc::io_error);
    }
    const CallRecord record{++calls_, kind, path};
    log_.push_back(record);
    bool fails = false;
    if (fault_.nth != 0 && (!fault_.kind || *fault_.kind == kind) &&
        (!fault_.path || *fault_.path == path) && (!fault_.on || fault_.on(path)) &&
        ++matching_ >= fault_.nth && (fault_.onwards || matching_ < fault_.nth + fault_.times)) {
        if (!hit_) {
            hit_ = record;
        }
        dead_ = fault_.crash;
        fails = true;
    }
    // Called outside the lock, so that it may hold its thread while others go on.
    const auto before_call = before_call_;
    lock.unlock();
    if (before_call) {
        (*before_call)(record);
    }
    return fails ? fault_.error : std::error_code();
}

Result<std::unique_ptr<Folder>> FaultFileSystem::open_folder(const fs::path& path,
                                                             bool follow_link) {
    if (const auto error = enter(Call::open_folder, path)) {
        return error;
    }
    return wrapped<FaultFolder>(real_.open_folder(path, follow_link), path);
}

Result<std::unique_ptr<Folder>> FaultFileSystem::open_folder(const Folder& parent,
                                                             const fs::path& name) {
    const fs::path path = ours(parent).path / name;
    if (const auto error = enter(Call::open_folder, path)) {
        return error;
    }
    return wrapped<FaultFolder>(real_.open_folder(*ours(parent).inner, name), path);
}

Result<std::unique_ptr<Folder>> FaultFileSystem::open_parent(const Folder& folder) {
    const fs::path path = ours(folder).path.parent_path();
    if (const auto error = enter(Call::open_parent, path)) {
        return error;
    }
    return wrapped<FaultFolder>(real_.open_parent(*ours(folder).inner), path);
}

Result<std::vector<Entry>> FaultFileSystem::list(const Folder& folder) {
    if (const auto error = enter(Call::list, ours(folder).path)) {
        return error;
    }
    return real_.list(*ours(folder).inner);
}

Result<FileInfo> FaultFileSystem::status(const Folder& folder, const fs::path& name,
                                         bool follow_link) {
    if (const auto error = enter(Call::status, ours(folder).path / name)) {
        return error;
    }
    return real_.status(*ours(folder).inner, name, follow_link);
}

Result<FileInfo> FaultFileSystem::status(const fs::path& path, bool follow_link) {
    if (const auto error = enter(Call::status, path)) {
        return error;
    }
    return real_.status(path, follow_link);
}

std::error_code FaultFileSystem::make_folder(const Folder& parent, const fs::path& name) {
    if (const auto error = enter(Call::make_folder, ours(parent).path / name)) {
        return error;
    }
    return real_.make_folder(*ours(parent).inner, name);
}

std::error_code FaultFileSystem::make_folder(const fs::path& path) {
    if (const auto error = enter(Call::make_folder, path)) {
        return error;
    }
    return real_.make_folder(path);
}

std::error_code FaultFileSystem::remove(const Folder& folder, const Entry& entry) {
    if (const auto error = enter(Call::remove, ours(folder).path / entry.name)) {
        return error;
    }
    return real_.remove(*ours(folder).inner, entry);
}

Result<FolderLink> FaultFileSystem::read_link(const Folder& folder, const fs::path& name) {
    if (const auto error = enter(Call::read_link, ours(folder).path / name)) {
        return error;
    }
    return real_.read_link(*ours(folder).inner, name);
}

std::error_code FaultFileSystem::make_link(const Folder& folder, const fs::path& name,
                                           const FolderLink& link) {
    if (const auto error = enter(Call::make_link, ours(folder).path / name)) {
        return error;
    }
    return real_.make_link(*ours(folder).inner, name, link);
}

std::error_code FaultFileSystem::link(const Folder& from, const Folder& to, const fs::path& name) {
    if (const auto error = enter(Call::link, ours(to).path / name)) {
        return error;
    }
    return real_.link(*ours(from).inner, *ours(to).inner, name);
}

std::error_code FaultFileSystem::rename(const fs::path& from, const fs::path& to, bool replace) {
    if (const auto error = enter(Call::rename, from)) {
        return error;
    }
    return real_.rename(from, to, replace);
}

std::error_code FaultFileSystem::flush_entries(const fs::path& folder) {
    if (const auto error = enter(Call::flush_entries, folder)) {
        return error;
    }
    return real_.flush_entries(folder);
}

std::error_code FaultFileSystem::flush_file_system(const fs::path& folder) {
    if (const auto error = enter(Call::flush_file_system, folder)) {
        return error;
    }
    return real_.flush_file_system(folder);
}

Result<std::uintmax_t> FaultFileSystem::free_space(const fs::path& folder) {
    if (const auto error = enter(Call::free_space, folder)) {
        return error;
    }
    if (free_space_answer) {
        return free_space_answer(folder);
    }
    return real_.free_space(folder);
}

Result<platform::FileIdentity> FaultFileSystem::identity(const fs::path& path, bool follow_link) {
    if (const auto error = enter(Call::identity, path)) {
        return error;
    }
    return real_.identity(path, follow_link);
}

Result<std::unique_ptr<Lock>> FaultFileSystem::lock(const fs::path& path, LockKind kind) {
    if (const auto error = enter(Call::lock, path)) {
        return error;
    }
    return wrapped<FaultLock>(real_.lock(path, kind), path);
}

std::error_code FaultFileSystem::unlock(Lock& lock) {
    auto& held = static_cast<FaultLock&>(lock);
    if (const auto error = enter(Call::unlock, held.path)) {
        return error;
    }
    return real_.unlock(*held.inner);
}

Result<std::unique_ptr<File>> FaultFileSystem::open_file(const Folder& folder,
                                                         const fs::path& name) {
    const fs::path path = ours(folder).path / name;
    if (const auto error = enter(Call::open_file, path)) {
        return error;
    }
    return wrapped<FaultFile>(real_.open_file(*ours(folder).inner, name), path);
}

Result<NewFile> FaultFileSystem::create_file(const Folder& folder, const fs::path& name,
                                             Creation how, std::optional<std::uint32_t> bits) {
    const fs::path path = ours(folder).path / name;
    if (const auto error = enter(Call::create_file, path)) {
        return error;
    }
    auto made = real_.create_file(*ours(folder).inner, name, how, bits);
    if (!made) {
        return made.error();
    }
    made->file = std::make_unique<FaultFile>(std::move(made->file), path);
    return made;
}

Result<FileInfo> FaultFileSystem::status(const File& file) {
    if (const auto error = enter(Call::status, ours(file).path)) {
        return error;
    }
    return real_.status(*ours(file).inner);
}

Result<std::size_t> FaultFileSystem::read(File& file, std::span<char> buffer) {
    if (const auto error = enter(Call::read, ours(file).path)) {
        return error;
    }
    return real_.read(*ours(file).inner, buffer);
}

Result<std::size_t> FaultFileSystem::write(File& file, std::span<const char> bytes) {
    if (const auto error = enter(Call::write, ours(file).path)) {
        return error;
    }
    return real_.write(*ours(file).inner, bytes);
}

Result<std::size_t> FaultFileSystem::copy_range(File& from, File& to, std::size_t length) {
    if (const auto error = enter(Call::copy_range, ours(to).path)) {
        return error;
    }
    return real_.copy_range(*ours(from).inner, *ours(to).inner, length);
}

Result<std::vector<DataRange>> FaultFileSystem::data_ranges(File& file) {
    if (const auto error = enter(Call::data_ranges, ours(file).path)) {
        return error;
    }
    return real_.data_ranges(*ours(file).inner);
}

std::error_code FaultFileSystem::seek(File& file, std::uint64_t offset) {
    if (const auto error = enter(Call::seek, ours(file).path)) {
        return error;
    }
    return real_.seek(*ours(file).inner, offset);
}

std::error_code FaultFileSystem::set_size(File& file, std::uint64_t size) {
    if (const auto error = enter(Call::set_size, ours(file).path)) {
        return error;
    }
    return real_.set_size(*ours(file).inner, size);
}

std::error_code FaultFileSystem::set_times(File& file, const FileTimes& times) {
    if (const auto error = enter(Call::set_times, ours(file).path)) {
        return error;
    }
    return real_.set_times(*ours(file).inner, times);
}

std::error_code FaultFileSystem::set_bits(File& file, std::uint32_t bits) {
    if (const auto error = enter(Call::set_bits, ours(file).path)) {
        return error;
    }
    return real_.set_bits(*ours(file).inner, bits);
}

std::error_code FaultFileSystem::set_bits(const Folder& folder, std::uint32_t bits) {
    if (const auto error = enter(Call::set_bits, ours(folder).path)) {
        return error;
    }
    return real_.set_bits(*ours(folder).inner, bits);
}

std::error_code FaultFileSystem::flush(File& file, Flush how) {
    if (const auto error = enter(Call::flush, ours(file).path)) {
        return error;
    }
    return real_.flush(*ours(file).inner, how);
}

std::error_code FaultFileSystem::close(File& file) {
    if (const auto error = enter(Call::close, ours(file).path)) {
        return error;  // still open: dropping the handle closes it, as the system would
    }
    return real_.close(*ours(file).inner);
}

}  // namespace larkspan::test
