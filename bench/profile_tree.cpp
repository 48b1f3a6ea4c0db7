#include "profile_tree.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace larkspan::bench {

namespace fs = std::filesystem;

// Fresh words from the generator for every byte: a tree cut from one repeated block would
// let a deduplicating tool store a large file as a few chunks.
void write_bytes(const fs::path& file, std::size_t size, std::mt19937_64& random) {
    std::vector<std::uint64_t> words(std::min<std::size_t>(size, 1 << 20) / 8 + 1);
    std::ofstream out(file, std::ios::binary);
    for (std::size_t left = size; left > 0;) {
        for (auto& word : words) {
            word = random();
        }
        const std::size_t n = std::min(left, words.size() * 8);
        out.write(reinterpret_cast<const char*>(words.data()), static_cast<std::streamsize>(n));
        left -= n;
    }
}

namespace {

// A Windows profile with its caches at the sizes they usually reach.
TreeShape build_windows_profile(const fs::path& root, double scale) {
    std::mt19937_64 random(20260101);
    TreeShape shape;
    const auto uniform = [&random](std::size_t low, std::size_t high) {
        return std::uniform_int_distribution<std::size_t>(low, high)(random);
    };
    const auto files = [&](const fs::path& folder, std::size_t count, std::size_t low,
                           std::size_t high, bool cache) {
        fs::create_directories(folder);
        for (std::size_t i = 0; i < static_cast<std::size_t>(static_cast<double>(count) * scale);
             ++i) {
            const std::size_t size = uniform(low, high);
            write_bytes(folder / ("f_" + std::to_string(i)), size, random);
            shape.bytes += size;
            ++shape.files;
            if (cache) {
                shape.cache_bytes += size;
                ++shape.cache_files;
            }
        }
    };
    constexpr std::size_t kb = 1024;
    constexpr std::size_t mb = 1024 * kb;
    write_bytes(root / "Local State", 200 * kb, random);  // no JSON: the usual profiles
    shape.bytes += 200 * kb;
    ++shape.files;
    for (const char* profile : {"Default", "Profile 1"}) {
        const fs::path at = root / profile;
        const bool main = std::string(profile) == "Default";
        const std::size_t share = main ? 4 : 1;  // the second profile is used less
        // Caches.
        files(at / "Cache" / "Cache_Data", 1900 * share, kb, 48 * kb, true);
        files(at / "Cache" / "Cache_Data" / "big", 15 * share, mb, 4 * mb, true);
        files(at / "Code Cache" / "js", 600 * share, 2 * kb, 64 * kb, true);
        files(at / "Code Cache" / "wasm", 8 * share, 100 * kb, 2 * mb, true);
        files(at / "GPUCache", 5, 64 * kb, 3 * mb, true);
        files(at / "DawnWebGPUCache", 5, 4 * kb, 1 * mb, true);
        files(at / "DawnGraphiteCache", 5, 4 * kb, 1 * mb, true);
        files(at / "Media Cache", 10 * share, 16 * kb, 256 * kb, true);
        // What stays.
        for (int e = 0; e < static_cast<int>(15 * share); ++e) {
            files(at / "Extensions" / ("ext" + std::to_string(e)) / "1.0" / "_locales" / "en", 60,
                  kb, 16 * kb, false);
        }
        files(at / "IndexedDB" / "https_mail.example.com_0.indexeddb.leveldb", 300 * share, kb,
              64 * kb, false);
        files(at / "Service Worker" / "CacheStorage" / "abc", 400 * share, kb, 32 * kb, false);
        files(at / "Service Worker" / "ScriptCache", 100 * share, kb, 64 * kb, false);
        files(at / "Local Storage" / "leveldb", 30, kb, 512 * kb, false);
        files(at / "Storage" / "ext", 30 * share, 100 * kb, mb, false);
        files(at / "databases", 3 * share, 5 * mb, 25 * mb, false);  // History, Favicons, ...
    }
    files(root / "GrShaderCache", 4, 256 * kb, 4 * mb, true);
    files(root / "ShaderCache", 4, 64 * kb, 2 * mb, true);
    files(root / "GraphiteDawnCache", 4, 64 * kb, 2 * mb, true);
    files(root / "component_crx_cache", 3, 5 * mb, 20 * mb, true);
    files(root / "extensions_crx_cache", 5, 100 * kb, 2 * mb, true);
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        shape.folders += entry.is_directory() ? 1 : 0;
    }
    return shape;
}

}  // namespace

TreeShape build_tree(const fs::path& root, double scale, ProfileShape profile) {
    if (profile == ProfileShape::windows_caches) {
        return build_windows_profile(root, scale);
    }
    std::mt19937_64 random(20261215);
    std::mt19937_64 content(20261216);
    TreeShape shape;
    const auto uniform = [&random](std::size_t low, std::size_t high) {
        return std::uniform_int_distribution<std::size_t>(low, high)(random);
    };
    const auto add = [&](const fs::path& file, std::size_t size) {
        write_bytes(file, size, content);
        // The shape takes the draws content once took from it (a 1 MB block, then an
        // offset a file), so the tree keeps the sizes and places earlier figures had.
        random.discard(shape.files == 0 ? (1 << 20) + 1 : 1);
        shape.bytes += size;
        ++shape.files;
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
    // Wide folders, like a site's storage. None is a cache a backup leaves out, so every
    // tool copies the same tree.
    const fs::path wide[] = {root / "Default" / "File System" / "000" / "t" / "00",
                             root / "Default" / "IndexedDB" / "https_mail.example.com_0.blob",
                             root / "Default" / "Service Worker" / "CacheStorage"};
    const auto small_files = static_cast<std::size_t>(19'600 * scale);
    for (std::size_t i = 0; i < small_files; ++i) {
        const fs::path& folder =
            i % 3 == 0 ? folders[uniform(0, folders.size() - 1)] : wide[i % std::size(wide)];
        fs::create_directories(folder);
        const std::size_t size = uniform(1024, 16 * 1024);
        add(folder / ("f_" + std::to_string(i)), size);
    }
    const auto medium_files = static_cast<std::size_t>(300 * scale);
    for (std::size_t i = 0; i < medium_files; ++i) {
        const fs::path folder = root / "Default" / "Storage" / ("s" + std::to_string(i % 12));
        fs::create_directories(folder);
        const std::size_t size = uniform(100 * 1024, 1024 * 1024);
        add(folder / ("blob_" + std::to_string(i)), size);
    }
    const auto large_files = std::max<std::size_t>(1, static_cast<std::size_t>(5 * scale));
    for (std::size_t i = 0; i < large_files; ++i) {
        const std::size_t size = uniform(20, 60) * 1024 * 1024;
        add(root / "Default" / ("History_" + std::to_string(i)), size);
    }
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        shape.folders += entry.is_directory() ? 1 : 0;
    }
    return shape;
}

namespace {

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// An extension's entry in the preferences, as the browser keeps it: its manifest and its
// granted permissions take most of the room.
std::string extension_entry(int i, std::size_t padding) {
    std::string permissions;
    for (int p = 0; p < 12; ++p) {
        permissions += (p ? "," : "") + quoted("https://site" + std::to_string(p) + ".example/*");
    }
    return quoted("extension" + std::to_string(i)) +
           ":{\"location\":1,\"state\":1,\"from_webstore\":true,\"install_time\":" +
           quoted("13300000000000000") +
           ",\"manifest\":{\"name\":" + quoted("Extension " + std::to_string(i)) +
           ",\"version\":\"1.2.3\",\"description\":" + quoted(std::string(padding, 'd')) +
           "},\"granted_permissions\":{\"explicit_host\":[" + permissions + "]}}";
}

void write_text(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string bookmarks_text(int links) {
    std::string bar;
    for (int folder = 0; folder < links / 50; ++folder) {
        std::string children;
        for (int link = 0; link < 50; ++link) {
            const int n = folder * 50 + link;
            children +=
                std::string(link ? "," : "") +
                "{\"date_added\":\"13300000000000000\",\"guid\":\"00000000-0000-4000-8000-" +
                std::to_string(100000000000 + n) + "\",\"id\":\"" + std::to_string(n + 10) +
                "\",\"name\":\"A page worth keeping, number " + std::to_string(n) +
                "\",\"type\":\"url\",\"url\":\"https://www.example.com/articles/" +
                std::to_string(n) + "/a-title-of-some-length?ref=bookmark\"}";
        }
        bar += std::string(folder ? "," : "") + "{\"children\":[" + children +
               "],\"date_added\":\"13300000000000000\",\"date_modified\":\"13300000000000000\"," +
               "\"id\":\"" + std::to_string(1000000 + folder) + "\",\"name\":\"Folder " +
               std::to_string(folder) + "\",\"type\":\"folder\"}";
    }
    const std::string empty_root =
        "\"children\":[],\"date_added\":\"13300000000000000\","
        "\"date_modified\":\"0\",\"type\":\"folder\"";
    return "{\"checksum\":\"0\",\"roots\":{\"bookmark_bar\":{\"children\":[" + bar +
           "],\"date_added\":\"13300000000000000\",\"date_modified\":\"0\",\"id\":\"1\","
           "\"name\":\"Bookmarks "
           "bar\",\"type\":\"folder\"},\"other\":{\"id\":\"2\",\"name\":\"Other "
           "bookmarks\"," +
           empty_root + "},\"synced\":{\"id\":\"3\",\"name\":\"Mobile bookmarks\"," + empty_root +
           "}},\"version\":1}";
}

}  // namespace

std::uintmax_t write_browser_files(const fs::path& root, int profiles) {
    std::uintmax_t bytes = 0;
    const auto write = [&](const fs::path& file, const std::string& text) {
        write_text(file, text);
        bytes += text.size();
    };
    std::string cache;
    std::string order;
    for (int p = 0; p < profiles; ++p) {
        const std::string folder = p == 0 ? "Default" : "Profile " + std::to_string(p);
        cache += std::string(p ? "," : "") + quoted(folder) +
                 ":{\"name\":" + quoted("Person " + std::to_string(p)) +
                 ",\"user_name\":" + quoted("person" + std::to_string(p) + "@example.com") + "}";
        order += std::string(p ? "," : "") + quoted(folder);
        std::string extensions;
        for (int i = 0; i < 60; ++i) {
            extensions += (i ? "," : "") + extension_entry(i, 5000);
        }
        write(root / folder / "Preferences",
              "{\"extensions\":{\"settings\":{" + extensions +
                  "}},\"profile\":{\"exit_type\":\"Normal\",\"name\":" +
                  quoted("Person " + std::to_string(p)) + "}}");
        std::string secure;
        for (int i = 0; i < 60; ++i) {
            secure += (i ? "," : "") + extension_entry(i, 800);
        }
        write(root / folder / "Secure Preferences",
              "{\"extensions\":{\"settings\":{" + secure + "}}}");
        write(root / folder / "Bookmarks", bookmarks_text(5000));
    }
    write(root / "Local State", "{\"os_crypt\":{\"encrypted_key\":\"RFBBUEkBAAAA" +
                                    std::string(300, 'k') + "\"},\"profile\":{\"info_cache\":{" +
                                    cache + "},\"profiles_order\":[" + order + "]}}");
    write(root / "Last Version", "156.0.8078.159");
    return bytes;
}

}  // namespace larkspan::bench
