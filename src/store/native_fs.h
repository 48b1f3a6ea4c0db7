#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

// The few file-system operations whose speed or Windows behaviour (long paths, read-only
// files, 100 ns file times) the standard library does not give; one source file per OS.
// Internal to the store.
namespace larkspan::store::native {

enum class EntryKind {
    file,         // anything that is not a folder, links to files included
    folder,       // a real folder: the walk enters it
    folder_link,  // a link to a folder: counted as a folder, never entered
};

struct Entry {
    std::filesystem::path name;
    EntryKind kind;

    bool is_file() const { return kind == EntryKind::file; }
};

// One folder, opened and read whole when constructed. Files inside it are reached
// relative to the open folder. Safe to read from several threads at once.
class FolderScan {
  public:
    // `follow_link`: whether a link standing at `folder` itself is followed.
    FolderScan(const std::filesystem::path& folder, bool follow_link);
    // The subfolder `name` of the open `parent`; a link there is not followed. Cheaper
    // than a whole path, and it works at any depth.
    FolderScan(const FolderScan& parent, const std::filesystem::path& name);
    ~FolderScan();
    FolderScan(const FolderScan&) = delete;
    FolderScan& operator=(const FolderScan&) = delete;

    // False when the folder could not be opened or listed.
    bool ok() const;
    const std::vector<Entry>& entries() const;
    // The size of entry `index` (a link's target for a link), or nothing if unreadable.
    std::optional<std::uintmax_t> file_size(std::size_t index) const;

    struct State;
    const State& state() const { return *state_; }

  private:
    std::unique_ptr<State> state_;
};

// A destination folder of a copy, created with its missing parents and opened. Files may
// be copied into it from several threads at once.
class TargetFolder {
  public:
    // Throws std::filesystem::filesystem_error when it cannot be created.
    explicit TargetFolder(const std::filesystem::path& folder);
    // The subfolder `name` of `parent`, made by parent.create_subfolder(name).
    TargetFolder(const TargetFolder& parent, const std::filesystem::path& name);
    ~TargetFolder();
    TargetFolder(const TargetFolder&) = delete;
    TargetFolder& operator=(const TargetFolder&) = delete;

    // Creates the subfolder `name`; an existing folder is fine. Throws on failure.
    void create_subfolder(const std::filesystem::path& name) const;
    // Removes the file `name`, ignoring failure.
    void remove_file(const std::filesystem::path& name) const noexcept;

    struct State;
    const State& state() const { return *state_; }

  private:
    std::unique_ptr<State> state_;
};

// Copies entry `index` of `from` into `to` under the same name, overwriting: content with
// modification and access times and permission bits; failing that, content and permission
// bits only. Returns false when both attempts failed (the file is skipped).
bool copy_file_into(const FolderScan& from, std::size_t index, const TargetFolder& to);

// Creates `folder` with its missing parents; an existing folder is fine. Throws
// std::filesystem::filesystem_error otherwise.
void make_folders(const std::filesystem::path& folder);

// Best-effort removal of the tree at `path`; links are removed, never followed.
void remove_tree(const std::filesystem::path& path) noexcept;

// Whether two path components name the same entry on this system (case-insensitively on
// Windows).
bool same_component(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace larkspan::store::native
