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
    // Of those, in the browser's cache folders (core/browser_kinds.h, CacheFolders).
    std::size_t cache_files = 0;
    std::uintmax_t cache_bytes = 0;
};

// Which profile: the mix every benchmark copies, or a Windows profile's, whose caches sit
// among the rest.
enum class ProfileShape {
    mixed,
    // About 19,000 files, 800 MB (times `scale`): the caches as they grow on Windows
    // (Cache about 350 MB in 8,000 files, some of megabytes; Code Cache about 115 MB of
    // scripts and WebAssembly; GPUCache, the Dawn caches, GrShaderCache, ShaderCache and the
    // component and extension downloads some tens of megabytes) beside about 270 MB of what
    // stays (extensions, IndexedDB, site storage, Service Worker with its CacheStorage,
    // History and the other databases), in Default and a second profile.
    windows_caches,
};

// `size` random bytes: no file compresses, and no two files (nor two parts of one) share
// content.
void write_bytes(const std::filesystem::path& file, std::size_t size, std::mt19937_64& random);

// About 20,000 files shaped like a profile (times `scale`): most of 1 to 16 KB, a few
// hundred of 100 KB to 1 MB, a few of 20 to 60 MB; folders up to 6 levels deep, some with
// 1,000+ entries. The same tree every time.
TreeShape build_tree(const std::filesystem::path& root, double scale,
                     ProfileShape profile = ProfileShape::mixed);

// The browser's own files a backup's summary reads, as a heavily used browser has them, into
// the tree at `root`: Local State listing `profiles` profiles ("Default", "Profile 1", ...),
// and in each a Preferences of about 400 KB (60 extensions with their settings), a Secure
// Preferences of about 100 KB and a Bookmarks file of 5,000 links in nested folders
// (about 1.5 MB). Returns the bytes written.
std::uintmax_t write_browser_files(const std::filesystem::path& root, int profiles);

}  // namespace larkspan::bench
