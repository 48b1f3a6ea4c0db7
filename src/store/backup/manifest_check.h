#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "store/backup/manifest.h"
#include "store/fault/file_problem.h"
#include "store/tree/content_hash.h"

namespace larkspan::store {

// The files of a backup held against its manifest one by one, as they are read, in any
// order and from any thread.
class ManifestCheck {
  public:
    // `manifest` must outlive the check.
    explicit ManifestCheck(const Manifest& manifest);

    // The file at `rel_path` was read whole: `bytes` long, hashing to `hash`.
    void read(const PathText& rel_path, std::uint64_t bytes, const ContentHash& hash);
    // The same for the file of `entry`, one of the manifest's own: not looked up again.
    void read(const ManifestEntry& entry, std::uint64_t bytes, const ContentHash& hash);
    // The file or folder at `rel_path` could not be read, for `reason`.
    void unreadable(const std::filesystem::path& rel_path, std::string reason);
    // A link to a folder stands at `rel_path`, leading to `target` as written in it: damaged
    // where the manifest names a file or another target there, unexpected where nothing.
    void link(const PathText& rel_path, const std::filesystem::path& target);
    // What stands at `rel_path` is no regular file (a symbolic link, a pipe, a device, a
    // socket), which no backup holds: damaged where the manifest names a file there,
    // unexpected where nothing.
    void not_a_file(const PathText& rel_path);

    // What was found: the files read that differ from their entries or have none, the links
    // and other entries the manifest does not have, what could not be read, and the
    // manifest's files and links never seen (missing), but for those inside a folder that
    // could not be read. By path, each once.
    std::vector<FileProblem> problems() const;

  private:
    const Manifest& manifest_;
    mutable std::mutex mutex_;
    std::vector<bool> seen_;
    std::vector<bool> links_seen_;
    std::vector<FileProblem> found_;
};

}  // namespace larkspan::store
