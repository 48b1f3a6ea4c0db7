#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "store/fs/forwarding_file_system.h"

// A file system that, below one folder, takes names differing only in letter case (by
// store::case_key) for one name, as exFAT mounted there does under a driver that ignores
// O_EXCL: a name reaches the entry that stands under any case of it; a file created
// "exclusively" under another case of a taken name empties and reuses that file; a folder or
// a link made there finds the name taken. Every other call goes to the one beneath, whose
// handles it uses.
namespace larkspan::test {

class CaseBlindFileSystem final : public store::ForwardingFileSystem {
  public:
    CaseBlindFileSystem(store::FileSystem& inner, std::filesystem::path below)
        : ForwardingFileSystem(inner), below_(std::move(below)) {}

    store::Result<std::unique_ptr<store::Folder>> open_folder(const std::filesystem::path& path,
                                                              bool follow_link) override;
    store::Result<std::unique_ptr<store::Folder>> open_folder(
        const store::Folder& parent, const std::filesystem::path& name) override;
    store::Result<store::FileInfo> status(const store::Folder& folder,
                                          const std::filesystem::path& name,
                                          bool follow_link) override;
    store::Result<store::FileInfo> status(const std::filesystem::path& path,
                                          bool follow_link) override;
    std::error_code make_folder(const store::Folder& parent,
                                const std::filesystem::path& name) override;
    std::error_code remove(const store::Folder& folder, const store::Entry& entry) override;
    std::error_code make_link(const store::Folder& folder, const std::filesystem::path& name,
                              const store::FolderLink& link) override;
    std::error_code link(const store::Folder& from, const store::Folder& to,
                         const std::filesystem::path& name) override;
    store::Result<platform::FileIdentity> identity(const std::filesystem::path& path,
                                                   bool follow_link) override;
    store::Result<std::unique_ptr<store::File>> open_file(
        const store::Folder& folder, const std::filesystem::path& name) override;
    store::Result<store::NewFile> create_file(const store::Folder& folder,
                                              const std::filesystem::path& name,
                                              store::Creation how,
                                              std::optional<std::uint32_t> bits) override;

    store::Result<std::unique_ptr<store::Folder>> open_parent(const store::Folder& folder) override;

  private:
    // Whether `path` lies below the case-blind folder.
    bool blind(const std::filesystem::path& path) const;
    // `opened` (at `path`), noted where it lies below the case-blind folder.
    store::Result<std::unique_ptr<store::Folder>> noted(
        store::Result<std::unique_ptr<store::Folder>> opened, const std::filesystem::path& path);
    // The name under which an entry of `folder` stands that differs from `name` only in
    // case; nothing where `name` itself stands, or nothing alike.
    std::optional<std::filesystem::path> other_case(const store::Folder& folder,
                                                    const std::filesystem::path& name);
    // The name the entry `name` of `folder` stands under, in whichever case.
    std::filesystem::path as_named(const store::Folder& folder, const std::filesystem::path& name);
    // `path` with its last name as it stands.
    std::filesystem::path as_named(const std::filesystem::path& path);

    const std::filesystem::path below_;
    // Where each open folder stands, by its handle: a handle the system gives again once
    // the one it had is dropped is noted afresh as it is opened.
    std::mutex mutex_;
    std::map<const store::Folder*, std::filesystem::path> paths_;
};

}  // namespace larkspan::test
