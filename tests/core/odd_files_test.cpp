// Files and folders a backup meets now and then that the usual ones do not show: sparse
// files, and names that differ only in letter case where the backup folder cannot tell them
// apart.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "core/backup_service.h"
#include "core/texts.h"
#include "store/fs/native_file_system.h"
#include "store/tree/file_copy.h"
#include "support/case_blind_file_system.h"
#include "support/fault_file_system.h"
#include "support/quiet_job.h"
#include "support/sweep_trees.h"
#include "support/temp_dir.h"
#include "support/tree_contents.h"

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

// Names that differ only in case, backed up into a folder whose file system takes them for
// one name (a stand-in folds case as exFAT does, its driver not refusing an exclusive
// creation): of each such pair the first by code points is backed up whole, the other is
// left out and said, with what it clashes with; the backup ends as one with skips and
// matches its manifest. A file system that tells case apart keeps them all.
TEST_F(OddFilesTest, NamesThatDifferOnlyInCaseAreLeftOutAndSaidWhereTheBackupFolderIsCaseBlind) {
    struct Twin {
        const char* kept;
        const char* left_out;
        const char* content_kept;  // of the file backed up under `kept`
    };
    const Twin twins[] = {
        {"Default/Case", "Default/case", "upper"},
        {"Default/Sub", "Default/sub", nullptr},       // folders, and what is in them
        {"Default/Mixed", "Default/mixed", "a file"},  // a file before a folder
        {"Default/\u00c9t\u00e9", "Default/\u00e9t\u00e9", "capital"},  // beyond ASCII
        {".larkspan-manifest", ".Larkspan-Manifest", nullptr},          // the backup's own
    };
    write_file(data / "Default" / "Case", "upper");
    write_file(data / "Default" / "case", "lower");
    if (read_file(data / "Default" / "Case") != "upper") {
        GTEST_SKIP() << "this file system takes them for one name itself";
    }
    write_file(data / "Default" / "Sub" / "a", "in Sub");
    write_file(data / "Default" / "sub" / "b", "in sub");
    write_file(data / "Default" / "Mixed", "a file");
    write_file(data / "Default" / "mixed" / "x", "in a folder");
    write_file(data / "Default" / fs::path(u8"\u00c9t\u00e9"), "capital");
    write_file(data / "Default" / fs::path(u8"\u00e9t\u00e9"), "small");
    write_file(data / ".Larkspan-Manifest", "a file of the profile");

    CaseBlindFileSystem blind(store::native_file_system(), root);
    const BackupResult made = service_over(data, root, blind).back_up(quiet.job());
    std::map<std::string, std::string> skipped;
    for (const auto& file : made.skipped) {
        skipped[file.path.generic_string()] = file.case_twin ? file.case_twin->string() : "";
    }
    std::map<std::string, std::string> expected;
    for (const Twin& twin : twins) {
        const fs::path kept(reinterpret_cast<const char8_t*>(twin.kept));
        expected[fs::path(reinterpret_cast<const char8_t*>(twin.left_out)).generic_string()] =
            kept.filename().string();
        if (twin.content_kept != nullptr) {
            EXPECT_EQ(read_file(made.backup.path / kept), twin.content_kept) << twin.kept;
        }
    }
    EXPECT_EQ(skipped, expected);
    EXPECT_TRUE(made.left_files_out()) << "a backup with skips";
    EXPECT_EQ(read_file(made.backup.path / "Default" / "Sub" / "a"), "in Sub");
    EXPECT_FALSE(fs::exists(made.backup.path / "Default" / "Sub" / "b"));
    EXPECT_TRUE(service_over(data, root).verify(made.backup, quiet.job()).matches());
    const std::string said = text::skipped_warning(made.skipped);
    EXPECT_NE(said.find("Default/case: its name differs only in letter case from Case"),
              std::string::npos)
        << said;

    // Where the backup folder tells them apart, every one is backed up.
    const BackupResult all = service_over(data, root).back_up(quiet.job());
    EXPECT_TRUE(all.skipped.empty());
    EXPECT_EQ(read_file(all.backup.path / "Default" / "case"), "lower");
    EXPECT_EQ(read_file(all.backup.path / "Default" / "sub" / "b"), "in sub");
}

// Every way the probe of the backup folder can fail is said, naming the probe file and the
// system's reason, and leaves nothing behind: no backup, no probe, no unfinished folder.
TEST_F(OddFilesTest, AProbeOfTheBackupFolderThatFailsIsSaidAndLeavesNothing) {
    for (const Call call : {Call::create_file, Call::close, Call::identity, Call::remove}) {
        SCOPED_TRACE(name_of(call));
        clear(root);
        FaultFileSystem disk(store::native_file_system(),
                             {.nth = 1, .kind = call, .on = [](const fs::path& path) {
                                  return path.filename().string().find("Case-Probe") !=
                                         std::string::npos;
                              }});
        try {
            (void)service_over(data, root, disk).back_up(quiet.job());
            ADD_FAILURE() << "no backup when the probe fails";
        } catch (const fs::filesystem_error& error) {
            const std::string said = text::describe(error);
            EXPECT_NE(said.find(std::make_error_code(std::errc::io_error).message()),
                      std::string::npos)
                << said;
            EXPECT_NE(said.find("Case-Probe"), std::string::npos) << said;
        }
        ASSERT_TRUE(disk.hit());
        EXPECT_TRUE(names_in(root).empty());
    }
}

}  // namespace
}  // namespace larkspan::test
