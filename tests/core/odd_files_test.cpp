// Files and folders a backup meets now and then that the usual ones do not show: sparse
// files, and names that differ only in letter case where the backup folder cannot tell them
// apart.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/backup_service.h"
#include "store/fs/native_file_system.h"
#include "store/tree/file_copy.h"
#include "support/fault_file_system.h"
#include "support/quiet_job.h"
#include "support/temp_dir.h"

namespace larkspan::test {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t mib = 1024 * 1024;

// The hash of what `file` reads, however large.
store::ContentHash hash_of_file(const fs::path& file) {
    store::FileSystem& disk = store::native_file_system();
    const auto folder = disk.open_folder(file.parent_path(), true);
    const auto opened = folder ? disk.open_file(**folder, file.filename())
                               : store::Result<std::unique_ptr<store::File>>(folder.error());
    if (!opened) {
        ADD_FAILURE() << "cannot read " << file;
        return {};
    }
    std::uint64_t bytes = 0;
    const auto hash = store::hash_rest(disk, **opened, bytes);
    return hash ? *hash : store::ContentHash{};
}

class OddFilesTest : public ::testing::Test {
  protected:
    OddFilesTest() {
        write_file(data / "Local State", "state");
        write_file(data / "Default" / "Cookies", "cookies");
    }

    TempDir temp;
    const fs::path data = temp / "User Data";
    const fs::path root = temp / "Backups";
    QuietJob quiet;
};

// A sparse file of 128 MiB holding a few bytes, on a disk with 32 MiB free: the room is
// checked for the data the files hold, which is all a backup and a restore write, and both
// keep the holes.
TEST_F(OddFilesTest, ASparseFileNeedsRoomForItsDataAloneAndKeepsItsHoles) {
    const fs::path sparse = data / "Default" / "Sparse";
    if (!write_sparse_file(sparse, 128 * mib, {{0, "head"}, {60 * mib, "middle"}})) {
        GTEST_SKIP() << "this file system keeps no holes";
    }
    const store::ContentHash content = hash_of_file(sparse);
    FaultFileSystem disk(store::native_file_system());
    disk.free_space_answer = [](const fs::path&) { return std::uintmax_t{32 * mib}; };
    const BackupService service = service_over(data, root, disk);

    const BackupResult made = service.back_up(quiet.job());
    EXPECT_TRUE(made.skipped.empty());
    const fs::path copy = made.backup.path / "Default" / "Sparse";
    EXPECT_LT(bytes_on_disk(copy), mib);
    EXPECT_EQ(fs::file_size(copy), 128 * mib);
    EXPECT_EQ(hash_of_file(copy), content);
    EXPECT_TRUE(service.verify(made.backup, quiet.job()).matches());

    fs::remove(sparse);
    const RestoreResult restored = service.restore(made.backup, quiet.job());
    if (restored.previous) {
        restored.previous->remove();
    }
    EXPECT_LT(bytes_on_disk(sparse), mib);
    EXPECT_EQ(hash_of_file(sparse), content);
}

}  // namespace
}  // namespace larkspan::test
