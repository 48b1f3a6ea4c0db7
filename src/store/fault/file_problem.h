#pragma once

#include <filesystem>
#include <string>

namespace larkspan::store {

// A file of a backup that is not as its manifest says.
struct FileProblem {
    enum class Kind {
        damaged,     // its content is not what was backed up
        missing,     // the manifest has it, the backup does not
        unexpected,  // the backup has it, the manifest does not
        unreadable,  // it, or the folder it is in, cannot be read (`reason` says why)
    };
    std::filesystem::path path;  // within the backup
    Kind kind = Kind::damaged;
    std::string reason;  // the operating system's message (UTF-8), for unreadable
    bool operator==(const FileProblem&) const = default;
};

}  // namespace larkspan::store
