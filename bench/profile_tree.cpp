#include "profile_tree.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace larkspan::bench {

namespace fs = std::filesystem;

// Cut from one block at a varying offset.
void write_bytes(const fs::path& file, std::size_t size, std::mt19937_64& random) {
    static const std::vector<char> block = [&random] {
        std::vector<char> bytes(1 << 20);
        for (auto& c : bytes) {
            c = static_cast<char>(random());
        }
        return bytes;
    }();
    std::ofstream out(file, std::ios::binary);
    std::size_t offset = random() % (block.size() / 2);
    for (std::size_t left = size; left > 0;) {
        const std::size_t n = std::min(left, block.size() - offset);
        out.write(block.data() + offset, static_cast<std::streamsize>(n));
        left -= n;
        offset = 0;
    }
}

TreeShape build_tree(const fs::path& root, double scale) {
    std::mt19937_64 random(20261215);
    TreeShape shape;
    const auto uniform = [&random](std::size_t low, std::size_t high) {
        return std::uniform_int_distribution<std::size_t>(low, high)(random);
    };
    std::vector<fs::path> folders;
    // Deep chains, like Default/Extensions/<id>/<version>/_locales/<lang>.
    for (int i = 0; i < 60; ++i) {
        fs::path folder = root / "Default" / "Extensions" / ("ext" + std::to_string(i));
        for (int depth = 3; depth < 6; ++depth) {
            folder /= "level" + std::to_string(depth);
        }
        folders.push_back(folder);
    }
    for (int i = 0; i < 200; ++i) {
        folders.push_back(root / "Default" / "IndexedDB" / ("db" + std::to_string(i % 40)) /
                          ("part" + std::to_string(i)));
    }
    // Wide folders, like the caches.
    const fs::path wide[] = {root / "Default" / "Cache" / "Cache_Data",
                             root / "Default" / "Code Cache" / "js",
                             root / "Default" / "Service Worker" / "CacheStorage"};
    const auto small_files = static_cast<std::size_t>(19'600 * scale);
    for (std::size_t i = 0; i < small_files; ++i) {
        const fs::path& folder =
            i % 3 == 0 ? folders[uniform(0, folders.size() - 1)] : wide[i % std::size(wide)];
        fs::create_directories(folder);
        const std::size_t size = uniform(1024, 16 * 1024);
        write_bytes(folder / ("f_" + std::to_string(i)), size, random);
        shape.bytes += size;
        ++shape.files;
    }
    const auto medium_files = static_cast<std::size_t>(300 * scale);
    for (std::size_t i = 0; i < medium_files; ++i) {
        const fs::path folder = root / "Default" / "Storage" / ("s" + std::to_string(i % 12));
        fs::create_directories(folder);
        const std::size_t size = uniform(100 * 1024, 1024 * 1024);
        write_bytes(folder / ("blob_" + std::to_string(i)), size, random);
        shape.bytes += size;
        ++shape.files;
    }
    const auto large_files = std::max<std::size_t>(1, static_cast<std::size_t>(5 * scale));
    for (std::size_t i = 0; i < large_files; ++i) {
        const std::size_t size = uniform(20, 60) * 1024 * 1024;
        write_bytes(root / "Default" / ("History_" + std::to_string(i)), size, random);
        shape.bytes += size;
        ++shape.files;
    }
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        shape.folders += entry.is_directory() ? 1 : 0;
    }
    return shape;
}

}  // namespace larkspan::bench
