#include "support/tree_contents.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "support/file_times.h"
#include "support/temp_dir.h"

namespace larkspan::test {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
// The entries of `folder` and whether each is a folder, by the system's own listing: the
// library's directory iterators cannot list a folder by its long (\\?\) name.
std::vector<std::pair<fs::path, bool>> listed(const fs::path& folder) {
    std::vector<std::pair<fs::path, bool>> entries;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((folder / L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("cannot list " + folder.string());
    }
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") {
            entries.emplace_back(name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return entries;
}

void add_files(const fs::path& folder, const fs::path& relative,
               std::map<std::string, std::string>& result) {
    for (const auto& [name, is_folder] : listed(folder)) {
        if (is_folder) {
            add_files(folder / name, relative / name, result);
        } else {
            result[(relative / name).generic_string()] = read_file(folder / name);
        }
    }
}
#endif

}  // namespace

std::map<std::string, std::string> files_below(const fs::path& root) {
    std::map<std::string, std::string> result;
#ifdef _WIN32
    add_files(root, {}, result);
#else
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            result[fs::relative(entry.path(), root).generic_string()] = read_file(entry.path());
        }
    }
#endif
    return result;
}

std::map<std::string, std::string> exact_tree(const fs::path& root) {
    std::map<std::string, std::string> result;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).generic_string();
        if (entry.is_directory()) {
            result[name] = "<folder>";
            continue;
        }
        const auto bits = static_cast<unsigned>(fs::status(entry.path()).permissions());
        std::string content = read_file(entry.path());
        if (content.size() > 40) {  // short in a failure's message
            content = std::to_string(content.size()) + " bytes hashed " +
                      std::to_string(std::hash<std::string>()(content));
        }
        result[name] = content + " | modified " + std::to_string(file_times(entry.path()).modify) +
                       " | bits " + std::to_string(bits);
    }
    return result;
}

namespace {

bool is_record(const std::string& name) {
    return name.rfind(".larkspan-record-", 0) == 0;
}

std::vector<std::string> all_names_in(const fs::path& folder) {
    std::vector<std::string> names;
#ifdef _WIN32
    for (const auto& entry : listed(folder)) {
        names.push_back(entry.first.string());
    }
#else
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
#endif
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::vector<std::string> names_in(const fs::path& folder) {
    auto names = all_names_in(folder);
    std::erase_if(names, is_record);
    return names;
}

std::vector<std::string> records_in(const fs::path& folder) {
    auto names = all_names_in(folder);
    std::erase_if(names, [](const std::string& name) { return !is_record(name); });
    return names;
}

std::size_t files_in(const fs::path& root) {
    std::size_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        count += entry.is_regular_file() ? 1 : 0;
    }
    return count;
}

bool same_file(const fs::path& a, const fs::path& b) {
    std::error_code error;
    return fs::equivalent(a, b, error);
}

}  // namespace larkspan::test
