#include <windows.h>

#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/windows_handle.h"
#include "store/native_fs.h"

// Every call goes through the wide API with the "\\?\" prefix, so paths longer than
// MAX_PATH (260 characters) work without the system's long-path setting.
namespace larkspan::store::native {

namespace fs = std::filesystem;

namespace {

using platform::FindHandle;
using platform::Handle;

[[noreturn]] void throw_error(const char* what, const fs::path& path, DWORD error) {
    throw fs::filesystem_error(what, path,
                               std::error_code(static_cast<int>(error), std::system_category()));
}

// The absolute, normalised form of `path` with the extended-length prefix.
std::wstring long_form(const fs::path& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error) {
        absolute = path;
    }
    std::wstring text = absolute.lexically_normal().wstring();
    for (auto& c : text) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    if (text.rfind(L"\\\\?\\", 0) == 0) {
        return text;
    }
    while (text.size() > 3 && text.back() == L'\\') {
        text.pop_back();
    }
    if (text.rfind(L"\\\\", 0) == 0) {
        return L"\\\\?\\UNC\\" + text.substr(2);
    }
    return L"\\\\?\\" + text;
}

std::wstring join(const std::wstring& folder, const fs::path& name) {
    std::wstring result = folder;
    if (!result.empty() && result.back() != L'\\') {
        result += L'\\';
    }
    result += name.native();
    return result;
}

bool is_folder(const std::wstring& long_path) {
    const DWORD attributes = GetFileAttributesW(long_path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Whether `long_path` is a folder itself, not a link or junction to one.
bool is_real_folder(const std::wstring& long_path) {
    const DWORD attributes = GetFileAttributesW(long_path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ==
               FILE_ATTRIBUTE_DIRECTORY;
}

std::uintmax_t combine(DWORD high, DWORD low) {
    return (static_cast<std::uintmax_t>(high) << 32) | low;
}

// The size of a file's target, for links, whose listing shows the link's own size.
std::optional<std::uintmax_t> size_through_link(const std::wstring& long_path) {
    const Handle file(CreateFileW(long_path.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    LARGE_INTEGER size{};
    if (!file.valid() || !GetFileSizeEx(file.get(), &size)) {
        return std::nullopt;
    }
    return static_cast<std::uintmax_t>(size.QuadPart);
}

// The attributes a copy carries over (and a removal gives back to other links);
// FILE_ATTRIBUTE_READONLY is Windows' permission bit.
constexpr DWORD copied_attributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                    FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                    FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Deletes the file at `path` (long form), whose attributes are `attributes`. A read-only
// file must lose the attribute first; it belongs to the file, not the name, so where other
// names link to the same file (an earlier backup's) it is given back to them.
void delete_file(const std::wstring& path, DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_READONLY) == 0) {
        DeleteFileW(path.c_str());
        return;
    }
    const Handle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    const bool shared =
        file.valid() && GetFileInformationByHandle(file.get(), &info) && info.nNumberOfLinks > 1;
    SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (!DeleteFileW(path.c_str())) {
        if (shared) {
            SetFileAttributesW(path.c_str(), attributes);  // still here: as it was
        }
        return;
    }
    if (shared) {
        FILE_BASIC_INFO basic{};  // times left at 0: unchanged
        basic.FileAttributes = info.dwFileAttributes & copied_attributes;
        SetFileInformationByHandle(file.get(), FileBasicInfo, &basic, sizeof basic);
    }
}

struct RawEntry {
    Entry entry;
    std::optional<std::uintmax_t> size;  // known from the listing, unless a link
    DWORD attributes;
    FILETIME written;
};

// Lists `folder` (long form); the system's error when it cannot be listed to its end,
// otherwise ERROR_SUCCESS.
DWORD list(const std::wstring& folder, std::vector<RawEntry>& out) {
    WIN32_FIND_DATAW data{};
    const FindHandle find(FindFirstFileExW(join(folder, L"*").c_str(), FindExInfoBasic, &data,
                                           FindExSearchNameMatch, nullptr,
                                           FIND_FIRST_EX_LARGE_FETCH));
    if (!find.valid()) {
        const DWORD error = GetLastError();
        // An empty drive root lists nothing at all, not even "." and "..".
        return error == ERROR_FILE_NOT_FOUND && is_folder(folder) ? ERROR_SUCCESS : error;
    }
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") {
            continue;
        }
        const bool reparse = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        RawEntry raw{{fs::path(name), EntryKind::file},
                     std::nullopt,
                     data.dwFileAttributes,
                     data.ftLastWriteTime};
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            // Symbolic links and junctions to folders are listed but never entered.
            raw.entry.kind = reparse ? EntryKind::folder_link : EntryKind::folder;
        } else if (!reparse) {
            raw.size = combine(data.nFileSizeHigh, data.nFileSizeLow);
        }
        out.push_back(std::move(raw));
    } while (FindNextFileW(find.get(), &data));
    const DWORD error = GetLastError();
    return error == ERROR_NO_MORE_FILES ? ERROR_SUCCESS : error;
}

}  // namespace

struct FolderScan::State {
    std::wstring path;  // long form
    DWORD error = ERROR_SUCCESS;
    std::vector<Entry> entries;
    std::vector<std::optional<std::uintmax_t>> sizes;
    std::vector<DWORD> attributes;
    std::vector<FILETIME> written;
};

struct TargetFolder::State {
    // Text, not fs::path: kept for messages only, and cheap to extend however deep.
    std::wstring path;
    std::wstring long_path;
};

namespace {

// Lists the folder at `state.path` into `state`.
void scan(FolderScan::State& state) {
    std::vector<RawEntry> raw;
    state.error = list(state.path, raw);
    if (state.error != ERROR_SUCCESS) {
        return;  // a listing cut short is no listing
    }
    state.entries.reserve(raw.size());
    state.sizes.reserve(raw.size());
    state.attributes.reserve(raw.size());
    state.written.reserve(raw.size());
    for (auto& item : raw) {
        state.entries.push_back(std::move(item.entry));
        state.sizes.push_back(item.size);
        state.attributes.push_back(item.attributes);
        state.written.push_back(item.written);
    }
}

}  // namespace

FolderScan::FolderScan(const fs::path& folder, bool /*follow_link*/)
    : state_(std::make_unique<State>()) {
    // Listing through a link at the top follows it; below the top, links are never
    // entered because the walk only descends into EntryKind::folder.
    state_->path = long_form(folder);
    scan(*state_);
}

FolderScan::FolderScan(const FolderScan& parent, const fs::path& name)
    : state_(std::make_unique<State>()) {
    // No handle is kept: the parent's long form already is the cheap way in.
    state_->path = join(parent.state().path, name);
    scan(*state_);
}

FolderScan::~FolderScan() = default;

bool FolderScan::ok() const {
    return state_->error == ERROR_SUCCESS;
}

std::error_code FolderScan::error() const {
    return {static_cast<int>(state_->error), std::system_category()};
}

bool FolderScan::gone() const {
    // Removed, or replaced by a file since its parent was listed.
    return state_->error == ERROR_FILE_NOT_FOUND || state_->error == ERROR_PATH_NOT_FOUND ||
           state_->error == ERROR_DIRECTORY;
}

const std::vector<Entry>& FolderScan::entries() const {
    return state_->entries;
}

std::optional<std::uintmax_t> FolderScan::file_size(std::size_t index) const {
    if (state_->sizes[index]) {
        return state_->sizes[index];
    }
    return size_through_link(join(state_->path, state_->entries[index].name));
}

TargetFolder::TargetFolder(const fs::path& folder) : state_(std::make_unique<State>()) {
    state_->path = folder.native();
    state_->long_path = long_form(folder);
    if (!is_folder(state_->long_path)) {
        make_folders(folder);
    }
}

TargetFolder::TargetFolder(const TargetFolder& parent, const fs::path& name)
    : state_(std::make_unique<State>()) {
    state_->path = join(parent.state().path, name);
    state_->long_path = join(parent.state().long_path, name);
}

TargetFolder::~TargetFolder() = default;

void TargetFolder::remove_file(const fs::path& name) const noexcept {
    try {
        const std::wstring path = join(state_->long_path, name);
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            delete_file(path, attributes);
        }
    } catch (...) {
        // Best effort, like every removal.
    }
}

void TargetFolder::create_subfolder(const fs::path& name) const {
    const std::wstring path = join(state_->long_path, name);
    if (CreateDirectoryW(path.c_str(), nullptr)) {
        return;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS && is_folder(path)) {
        return;
    }
    throw_error("cannot create folder", fs::path(state_->path) / name, error);
}

namespace {

constexpr DWORD buffer_size = 1024 * 1024;

// Not in every SDK's headers.
constexpr int disk_quota_exceeded = 1295;

}  // namespace

bool repeats_for_every_file(const std::error_code& error) {
    if (error.category() == std::system_category()) {
        switch (error.value()) {
            case ERROR_DISK_FULL:
            case ERROR_HANDLE_DISK_FULL:
            case disk_quota_exceeded:
            case ERROR_NOT_ENOUGH_QUOTA:
            case ERROR_WRITE_PROTECT:
            case ERROR_NOT_READY:
            case ERROR_PATH_NOT_FOUND:
            case ERROR_DEV_NOT_EXIST:
            case ERROR_BAD_NETPATH:
            case ERROR_NETNAME_DELETED:
            case ERROR_UNEXP_NET_ERR:
            case ERROR_IO_DEVICE:
            case ERROR_DEVICE_NOT_CONNECTED:
                return true;
            default:
                return false;
        }
    }
    using std::errc;
    for (const errc repeating :
         {errc::no_space_on_device, errc::read_only_file_system, errc::no_such_file_or_directory,
          errc::not_a_directory, errc::no_such_device, errc::io_error}) {
        if (error == repeating) {
            return true;
        }
    }
    return false;
}

namespace {

using native::failed;  // the error_code form, beside the system's numbers here

FileOutcome failed(DWORD error, bool destination) {
    return failed(std::error_code(static_cast<int>(error), std::system_category()), destination);
}

// Copies the content of `in` to `out`; a failure with the side it happened on.
std::optional<FileOutcome> copy_content(HANDLE in, HANDLE out, std::vector<char>& buffer) {
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(in, buffer.data(), buffer_size, &read, nullptr)) {
            return failed(GetLastError(), false);
        }
        if (read == 0) {
            return std::nullopt;
        }
        for (DWORD written_total = 0; written_total < read;) {
            DWORD written = 0;
            if (!WriteFile(out, buffer.data() + written_total, read - written_total, &written,
                           nullptr)) {
                return failed(GetLastError(), true);
            }
            written_total += written;
        }
    }
}

// Writes the copy's content, flush and times through `out`; a failure, if any.
std::optional<FileOutcome> finish(HANDLE in, HANDLE out, const BY_HANDLE_FILE_INFORMATION& info,
                                  DWORD attributes, bool with_times, bool flush,
                                  const WriteFault& fault) {
    thread_local std::vector<char> buffer(buffer_size);
    if (auto failure = copy_content(in, out, buffer)) {
        return failure;
    }
    if (fault) {
        if (const std::error_code injected = fault()) {
            return failed(injected, true);
        }
    }
    if (flush && !FlushFileBuffers(out)) {
        return failed(GetLastError(), true);
    }
    FILE_BASIC_INFO basic{};
    if (with_times) {
        basic.LastAccessTime.LowPart = info.ftLastAccessTime.dwLowDateTime;
        basic.LastAccessTime.HighPart = static_cast<LONG>(info.ftLastAccessTime.dwHighDateTime);
        basic.LastWriteTime.LowPart = info.ftLastWriteTime.dwLowDateTime;
        basic.LastWriteTime.HighPart = static_cast<LONG>(info.ftLastWriteTime.dwHighDateTime);
    }
    // Zero leaves a time as it is; FILE_ATTRIBUTE_NORMAL stands for "no attributes".
    basic.FileAttributes = attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(out, FileBasicInfo, &basic, sizeof basic)) {
        return failed(GetLastError(), true);
    }
    return std::nullopt;
}

// One attempt at copying a file through two handles; `with_times` adds the access and
// modification times, set on the destination's handle once its content is written.
FileOutcome copy_once(const std::wstring& src, const std::wstring& dst, bool with_times, bool flush,
                      const WriteFault& fault) {
    // Opening follows a link to its target, whose content and times are copied.
    const Handle in(CreateFileW(src.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!in.valid()) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
            error == ERROR_CANT_RESOLVE_FILENAME || error == ERROR_CANT_ACCESS_FILE) {
            return {FileOutcome::Kind::gone, {}, false};  // gone, or a link that leads nowhere
        }
        return failed(error, false);
    }
    // The times are taken before any reading moves the access time.
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(in.get(), &info)) {
        return failed(GetLastError(), false);
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        GetFileType(in.get()) != FILE_TYPE_DISK) {
        return {FileOutcome::Kind::gone, {}, false};  // no file with content
    }
    const DWORD attributes = info.dwFileAttributes & copied_attributes;
    std::optional<FileOutcome> failure;
    {
        // Created writable (and with the hidden and system bits an existing file may
        // carry, which CREATE_ALWAYS insists on); the read-only bit comes at the end.
        const Handle out(CreateFileW(
            dst.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
            (attributes & ~FILE_ATTRIBUTE_READONLY) | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        if (!out.valid()) {
            return failed(GetLastError(), true);
        }
        failure = finish(in.get(), out.get(), info, attributes, with_times, flush, fault);
    }
    if (failure) {
        // Closed above first: no part of the file stays under its name.
        SetFileAttributesW(dst.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(dst.c_str());
        return *failure;
    }
    return {FileOutcome::Kind::copied, {}, false, combine(info.nFileSizeHigh, info.nFileSizeLow)};
}

}  // namespace

FileOutcome copy_file_into(const FolderScan& from, std::size_t index, const TargetFolder& to,
                           bool flush, const WriteFault& fault) {
    const fs::path& name = from.entries()[index].name;
    const std::wstring src = join(from.state().path, name);
    const std::wstring dst = join(to.state().long_path, name);
    const FileOutcome first = copy_once(src, dst, true, flush, fault);
    if (first.kind != FileOutcome::Kind::failed || first.fatal) {
        return first;
    }
    return copy_once(src, dst, false, flush, fault);
}

struct PeerFolder::State {
    std::wstring path;  // long form
    bool ok = false;
};

PeerFolder::PeerFolder(const fs::path& folder) : state_(std::make_unique<State>()) {
    state_->path = long_form(folder);
    state_->ok = is_real_folder(state_->path);
}

PeerFolder::PeerFolder(const PeerFolder& parent, const fs::path& name)
    : state_(std::make_unique<State>()) {
    state_->path = join(parent.state().path, name);
    state_->ok = parent.ok() && is_real_folder(state_->path);
}

PeerFolder::~PeerFolder() = default;

bool PeerFolder::ok() const {
    return state_->ok;
}

namespace {

// Windows' own permission bits, and the attributes a user sets as deliberately.
constexpr DWORD compared_attributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

}  // namespace

bool unchanged_in(const FolderScan& from, std::size_t index, const PeerFolder& peer) {
    const auto& state = from.state();
    // A link's listing shows the link, not the file the copy reads: never linked.
    if (!peer.ok() || !state.sizes[index] ||
        (state.attributes[index] & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return false;
    }
    WIN32_FILE_ATTRIBUTE_DATA earlier{};
    if (!GetFileAttributesExW(join(peer.state().path, state.entries[index].name).c_str(),
                              GetFileExInfoStandard, &earlier) ||
        (earlier.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) !=
            0) {
        return false;
    }
    const FILETIME& written = state.written[index];
    return combine(earlier.nFileSizeHigh, earlier.nFileSizeLow) == *state.sizes[index] &&
           earlier.ftLastWriteTime.dwLowDateTime == written.dwLowDateTime &&
           earlier.ftLastWriteTime.dwHighDateTime == written.dwHighDateTime &&
           (earlier.dwFileAttributes & compared_attributes) ==
               (state.attributes[index] & compared_attributes);
}

std::uintmax_t bytes_to_copy(const FolderScan& from, std::size_t index, const PeerFolder& peer) {
    // The listing has the size already, so this asks the disk no more than the comparison.
    return unchanged_in(from, index, peer) ? 0 : from.file_size(index).value_or(0);
}

std::optional<std::uintmax_t> link_if_unchanged(const FolderScan& from, std::size_t index,
                                                const PeerFolder& peer, const TargetFolder& to,
                                                const LinkFault& fault) {
    if (!unchanged_in(from, index, peer)) {
        return std::nullopt;
    }
    if (fault && fault()) {
        return std::nullopt;
    }
    const fs::path& name = from.entries()[index].name;
    if (CreateHardLinkW(join(to.state().long_path, name).c_str(),
                        join(peer.state().path, name).c_str(), nullptr) == 0) {
        return std::nullopt;
    }
    return from.state().sizes[index];  // known: unchanged_in needs it
}

void flush_file_system(const fs::path& /*folder*/) {
    // The files were flushed one by one as they were written.
}

void flush_folder_entries(const fs::path& /*folder*/) noexcept {
    // Renames are written through (MOVEFILE_WRITE_THROUGH).
}

std::error_code rename_no_replace(const fs::path& from, const fs::path& to) noexcept {
    try {
        if (MoveFileExW(long_form(from).c_str(), long_form(to).c_str(), MOVEFILE_WRITE_THROUGH)) {
            return {};
        }
        const DWORD error = GetLastError();
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
            return std::make_error_code(std::errc::file_exists);
        }
        return std::error_code(static_cast<int>(error), std::system_category());
    } catch (...) {
        return std::make_error_code(std::errc::not_enough_memory);
    }
}

void replace_file_content(const fs::path& file, std::string_view bytes) {
    const std::wstring target = long_form(file);
    const std::wstring temporary = target + L".new-" + std::to_wstring(GetCurrentProcessId());
    DWORD error = ERROR_SUCCESS;
    {
        const Handle out(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!out.valid()) {
            throw_error("cannot create file", fs::path(temporary), GetLastError());
        }
        DWORD written = 0;
        if (!WriteFile(out.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                       nullptr) ||
            written != bytes.size() || !FlushFileBuffers(out.get())) {
            error = GetLastError();
        }
    }
    if (error == ERROR_SUCCESS &&
        !MoveFileExW(temporary.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = GetLastError();
    }
    if (error != ERROR_SUCCESS) {
        DeleteFileW(temporary.c_str());
        throw_error("cannot write file", file, error);
    }
}

struct FileLock::State {
    Handle file;
};

FileLock::FileLock(std::unique_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<FileLock> FileLock::try_take(const fs::path& path) {
    // Opened with no sharing: no one else can open it while we hold it, and the system
    // removes the file when the handle closes, however the program ends.
    auto state = std::unique_ptr<State>(new State{Handle(
        CreateFileW(long_form(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr))});
    if (!state->file.valid()) {
        const DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION) {
            return nullptr;
        }
        throw_error("cannot create file", path, error);
    }
    return std::unique_ptr<FileLock>(new FileLock(std::move(state)));
}

FileLock::~FileLock() = default;

void make_folders(const fs::path& folder) {
    if (folder.empty()) {
        throw_error("cannot create folder", folder, ERROR_INVALID_NAME);
    }
    std::error_code ignored;
    fs::path absolute = fs::absolute(folder, ignored).lexically_normal();
    while (!absolute.empty() && !absolute.has_filename() && absolute != absolute.root_path()) {
        absolute = absolute.parent_path();  // drop a trailing separator
    }
    std::vector<fs::path> missing;
    for (fs::path at = absolute;; at = at.parent_path()) {
        const std::wstring long_path = long_form(at);
        const DWORD attributes = GetFileAttributesW(long_path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                throw_error("cannot create folder", at, ERROR_DIRECTORY);
            }
            break;
        }
        missing.push_back(at);
        if (at == at.parent_path() || !at.has_relative_path()) {
            break;
        }
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        const std::wstring long_path = long_form(*it);
        if (!CreateDirectoryW(long_path.c_str(), nullptr)) {
            const DWORD error = GetLastError();
            if (error != ERROR_ALREADY_EXISTS || !is_folder(long_path)) {
                throw_error("cannot create folder", *it, error);
            }
        }
    }
}

namespace {

void remove_entry(const std::wstring& path, DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
            SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
        }
        RemoveDirectoryW(path.c_str());  // a link to a folder goes as a link
    } else {
        delete_file(path, attributes);
    }
}

// Empties the folder without recursion, so a deep tree cannot exhaust the stack.
void remove_folder_content(const std::wstring& top) {
    struct Pending {
        std::wstring path;
        DWORD attributes;
        bool emptied;
    };
    std::vector<Pending> pending;
    const auto empty_folder = [&pending](const std::wstring& folder) {
        std::vector<RawEntry> entries;
        list(folder, entries);
        for (const auto& item : entries) {
            std::wstring path = join(folder, item.entry.name);
            if (item.entry.kind == EntryKind::folder) {
                pending.push_back({std::move(path), item.attributes, false});
            } else {
                remove_entry(path, item.attributes);
            }
        }
    };
    empty_folder(top);
    while (!pending.empty()) {
        if (pending.back().emptied) {
            remove_entry(pending.back().path, pending.back().attributes);
            pending.pop_back();
            continue;
        }
        pending.back().emptied = true;
        const std::wstring folder = pending.back().path;
        empty_folder(folder);
    }
}

}  // namespace

void remove_tree(const fs::path& path) noexcept {
    try {
        const std::wstring long_path = long_form(path);
        const DWORD attributes = GetFileAttributesW(long_path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            return;
        }
        const bool real_folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                                 (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
        if (real_folder) {
            remove_folder_content(long_path);
        }
        remove_entry(long_path, attributes);
    } catch (...) {
        // Removal is best effort by contract: what stays, stays.
    }
}

bool same_component(const fs::path& a, const fs::path& b) {
    const std::wstring& x = a.native();
    const std::wstring& y = b.native();
    return CompareStringOrdinal(x.c_str(), static_cast<int>(x.size()), y.c_str(),
                                static_cast<int>(y.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace larkspan::store::native
