// Trees far deeper or wider than any descriptor limit or path length would allow, were
// folders held open while they wait or reached by whole paths.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "store/fs/native_file_system.h"
#include "store/tree/folder_size.h"
#include "store/tree/remove_tree.h"
#include "store/tree/tree_copy.h"
#include "store/tree/tree_walk.h"
#include "support/process_counts.h"
#include "support/temp_dir.h"

namespace larkspan::store {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Deep enough that the whole path (two characters a level) is beyond PATH_MAX, and wide
// enough that a folder holds far more entries than descriptors; each entry's path is built
// whole, so the deep case costs the square of its depth and is kept to what proves the point.
constexpr int deep = 3'000;
constexpr int wide = 10'000;

// Lowers this process's descriptor limit while it lives.
class DescriptorLimit {
  public:
    explicit DescriptorLimit(rlim_t limit) {
        getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = limit;
        setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

  private:
    rlimit saved_{};
};

void write_at(int folder, const char* name, const std::string& content) {
    const int fd = openat(folder, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    close(fd);
}

// A chain of `count` folders named "d", each holding a file "f" naming its depth; built
// relative to open folders, since the whole path is far beyond PATH_MAX.
void make_chain(const fs::path& top, int count) {
    fs::create_directories(top);
    int folder = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int depth = 1; depth <= count; ++depth) {
        ASSERT_EQ(mkdirat(folder, "d", 0755), 0);
        const int child = openat(folder, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(folder);
        folder = child;
        write_at(folder, "f", std::to_string(depth));
    }
    close(folder);
}

// The file "f" at the bottom of a chain.
std::string read_bottom(const fs::path& top, int count) {
    int folder = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int depth = 1; depth <= count && folder >= 0; ++depth) {
        const int child = openat(folder, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(folder);
        folder = child;
    }
    const int fd = openat(folder, "f", O_RDONLY | O_CLOEXEC);
    close(folder);
    std::string content(16, '\0');
    const ssize_t n = read(fd, content.data(), content.size());
    close(fd);
    content.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return content;
}

void make_wide(const fs::path& top, int count) {
    for (int i = 0; i < count; ++i) {
        test::write_file(top / std::to_string(i) / "f", std::to_string(i + 1));
    }
}

TEST(HugeTrees, DeepAndWideTreesAreCopiedSizedAndRemovedWithFewDescriptors) {
    struct Case {
        const char* what;
        void (*make)(const fs::path&, int);
        int count;
        std::uintmax_t bytes;  // the digits of 1 to `count`
    };
    const Case cases[] = {{"3,000 deep", make_chain, deep, 10'893},
                          {"10,000 wide", make_wide, wide, 38'894}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir temp;
        const fs::path src = temp / "src";
        const fs::path dst = temp / "dst";
        c.make(src, c.count);
        const auto files = static_cast<std::uintmax_t>(c.count);
        const std::size_t handles = test::open_handle_count();
        {
            const DescriptorLimit limit(handles + 48);
            EXPECT_EQ(count_files(native_file_system(), src, worker_count(native_file_system())),
                      files);
            EXPECT_EQ(folder_size_bytes(native_file_system(), src), c.bytes);
            std::size_t progress_calls = 0;
            copy_with_progress(native_file_system(), src, dst,
                               [&](const CopyProgress&) { ++progress_calls; });
            EXPECT_EQ(progress_calls, files + 1);
            EXPECT_EQ(count_files(native_file_system(), dst, worker_count(native_file_system())),
                      files);
            EXPECT_EQ(folder_size_bytes(native_file_system(), dst), c.bytes);
            remove_tree(native_file_system(), src);
        }
        EXPECT_FALSE(fs::exists(src));
        EXPECT_EQ(test::open_handle_count(), handles);
        if (c.make == make_chain) {
            EXPECT_EQ(read_bottom(dst, c.count), std::to_string(c.count));
        }
        remove_tree(native_file_system(), dst);
        EXPECT_FALSE(fs::exists(dst));
    }
}

}  // namespace
}  // namespace larkspan::store
