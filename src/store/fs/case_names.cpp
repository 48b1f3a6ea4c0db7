#include "store/fs/case_names.h"

#include <chrono>
#include <random>
#include <string>

#include "store/fs/error_kinds.h"
#include "store/fs/native/system_rules.h"

namespace larkspan::store {

namespace fs = std::filesystem;

namespace {

// A name no other file has: letters of both cases, and a part drawn anew each time.
fs::path probe_name() {
    std::random_device device;
    const auto drawn =
        (static_cast<std::uint64_t>(device()) << 32) ^ device() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::string name = "Larkspan-Case-Probe-";
    for (int shift = 60; shift >= 0; shift -= 4) {
        name += "0123456789abcdef"[(drawn >> shift) & 0xf];
    }
    return name;
}

// `name` with each ASCII letter in the other case.
fs::path other_case(const fs::path& name) {
    std::string text = name.string();
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

}  // namespace

PathText case_key(const fs::path& name) {
    return native::case_key(name);
}

bool tells_case_apart(FileSystem& fs, const fs::path& folder) {
    const fs::path name = probe_name();
    const fs::path probe = folder / name;
    const auto opened = fs.open_folder(folder, true);
    if (!opened) {
        throw fs::filesystem_error("cannot open folder", folder, opened.error());
    }
    auto made = fs.create_file(**opened, name, Creation::exclusive, std::nullopt);
    if (!made) {
        throw fs::filesystem_error("cannot make a probe file", probe, made.error());
    }
    const std::error_code closed = fs.close(*made->file);
    made->file.reset();
    const auto mine = closed ? Result<platform::FileIdentity>(closed) : fs.identity(probe, false);
    const auto other = mine ? fs.identity(folder / other_case(name), false) : mine;
    // Gone before anything is said of it: a probe left behind would be a file of the copy.
    if (const std::error_code error =
            fs.remove(**opened, Entry{name, EntryKind::file, std::nullopt})) {
        throw fs::filesystem_error("cannot remove the probe file", probe, error);
    }
    if (!mine) {
        throw fs::filesystem_error("cannot look at the probe file", probe, mine.error());
    }
    if (!other) {
        if (says_gone(other.error())) {
            return true;  // no file under the other name: the two are told apart
        }
        throw fs::filesystem_error("cannot look at the probe file", folder / other_case(name),
                                   other.error());
    }
    return *other != *mine;
}

}  // namespace larkspan::store
