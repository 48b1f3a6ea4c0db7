#include "support/sweep_trees.h"

#include <algorithm>
#include <utility>

#include <gtest/gtest.h>

#include "store/backup/backup_check.h"
#include "store/backup/catalogue.h"
#include "store/backup/manifest_file.h"
#include "store/backup/summary_file.h"
#include "store/fs/native_file_system.h"
#include "support/file_times.h"
#include "support/temp_dir.h"
#include "support/tree_contents.h"

namespace larkspan::test {

namespace fs = std::filesystem;

void make_sweep_profile(const fs::path& at, const std::string& tag) {
    const std::pair<const char*, std::string> files[] = {
        {"Local State", "state " + tag},
        {"Default/Cookies", "cookies " + tag},
        {"Default/History", std::string(20'000, tag[0])},
        {"Default/Storage/a", "a"},
        {"Default/Storage/b", "b " + tag},
        {"Default/empty", ""},
        {"Default/Cache/data_0", "cached " + tag},
        {"ShaderCache/data_1", "shader " + tag},
    };
    int seed = tag[0];
    for (const auto& [name, content] : files) {
        write_file(at / name, content);
        set_file_times(at / name, odd_times(seed++));
    }
    fs::permissions(at / "Default" / "Cookies", fs::perms::owner_read | fs::perms::group_read);
}

void add_sparse_file(const fs::path& at) {
    constexpr std::uint64_t kib = 1024;
    write_sparse_file(at / "Default" / "Sparse", 256 * kib, {{0, "start"}, {128 * kib, "middle"}});
    set_file_times(at / "Default" / "Sparse", odd_times(7));
}

Tree without_caches(Tree tree) {
    std::erase_if(tree, [](const auto& entry) {
        for (const std::string cache : {"Default/Cache", "ShaderCache"}) {
            if (entry.first == cache || entry.first.rfind(cache + "/", 0) == 0) {
                return true;
            }
        }
        return false;
    });
    return tree;
}

Tree tree_or_nothing(const fs::path& root) {
    return fs::is_directory(root) ? exact_tree(root) : Tree{};
}

Tree without_write(Tree tree) {
    constexpr auto write = static_cast<unsigned>(fs::perms::owner_write | fs::perms::group_write |
                                                 fs::perms::others_write);
    for (auto& [path, entry] : tree) {
        const auto at = entry.rfind(" | bits ");
        if (at != std::string::npos) {
            const auto bits = static_cast<unsigned>(std::stoul(entry.substr(at + 8)));
            entry = entry.substr(0, at + 8) + std::to_string(bits & ~write);
        }
    }
    return tree;
}

Tree backup_tree(const fs::path& backup) {
    const auto manifest = store::read_manifest(store::native_file_system(), backup);
    if (!manifest.manifest) {
        ADD_FAILURE() << "no whole manifest in " << backup;
    } else {
        EXPECT_TRUE(
            store::check_backup(store::native_file_system(), backup, *manifest.manifest).empty())
            << "a file of " << backup << " does not match its manifest";
    }
    Tree tree = exact_tree(backup);
    for (const auto& own : store::own_backup_files()) {
        tree.erase(own.generic_string());
    }
    return tree;
}

std::map<std::string, std::string> backup_files(const fs::path& backup) {
    auto files = files_below(backup);
    for (const auto& own : store::own_backup_files()) {
        files.erase(own.generic_string());
    }
    return files;
}

void clear(const fs::path& folder) {
    std::error_code error;
    if (fs::exists(folder, error)) {
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
        }
    }
    fs::remove_all(folder);
}

std::vector<std::string> listed_backups(const fs::path& root) {
    std::vector<std::string> names;
    for (const auto& backup : store::list_backups(store::native_file_system(), root, "Chrome")) {
        names.push_back(backup.name.string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace larkspan::test
