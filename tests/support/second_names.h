#pragma once

#include <filesystem>
#include <utility>
#include <vector>

#include "store/fs/forwarding_file_system.h"

// A file system on which some folders are second names of others, as a bind mount makes
// them: asked for the identity of such a folder, it gives that of the folder it names
// again. Every other call goes to the one beneath.
namespace larkspan::test {

class SecondNames final : public store::ForwardingFileSystem {
  public:
    // Each pair: a folder, and the folder it is a second name of.
    SecondNames(store::FileSystem& inner,
                std::vector<std::pair<std::filesystem::path, std::filesystem::path>> same)
        : ForwardingFileSystem(inner), same_(std::move(same)) {}

    store::Result<platform::FileIdentity> identity(const std::filesystem::path& path,
                                                   bool follow_link) override {
        for (const auto& [name, real] : same_) {
            if (path == name) {
                return inner().identity(real, true);
            }
        }
        return inner().identity(path, follow_link);
    }

  private:
    const std::vector<std::pair<std::filesystem::path, std::filesystem::path>> same_;
};

}  // namespace larkspan::test
