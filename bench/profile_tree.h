#pragma once
// The synthetic browser profile the benchmarks copy: about 20,000 files shaped like one.
#include <cstdint>
#include <filesystem>
#include <random>

namespace larkspan::bench {

struct TreeShape {
    std::size_t files = 0;
    std::uintmax_t bytes = 0;
    std::size_t folders = 0;
};

// `size` random bytes: no file compresses, and no two files (nor two parts of one) share
// content.
void write_bytes(const std::filesystem::path& file, std::size_t size, std::mt19937_64& random);

// About 20,000 files shaped like a profile (times `scale`): most of 1 to 16 KB, a few
// hundred of 100 KB to 1 MB, a few of 20 to 60 MB; folders up to 6 levels deep, some with
// 1,000+ entries. The same tree every time.
TreeShape build_tree(const std::filesystem::path& root, double scale);

}  // namespace larkspan::bench
