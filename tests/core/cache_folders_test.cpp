// A backup leaves out exactly the browser's cache folders of a profile shaped as on Windows,
// and nothing named like them; says so in its manifest and its list; a restore of it leaves
// them absent, the check calls nothing missing; and the room and the progress count only
// what is copied.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/backup_service.h"
#include "store/backup/manifest_file.h"
#include "store/backup/summary_file.h"
#include "store/fault/error.h"
#include "store/fs/native_file_system.h"
#include "support/fault_file_system.h"
#include "support/quiet_job.h"
#include "support/sweep_trees.h"
#include "support/temp_dir.h"
#include "support/tree_contents.h"

namespace larkspan {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

// The caches of the profile below, by where they are; each holds a file.
const std::vector<std::string> caches = {
    "Default/Cache",
    "Default/Code Cache",
    "Default/DawnCache",
    "Default/DawnGraphiteCache",
    "Default/DawnWebGPUCache",
    "Default/GPUCache",
    "Default/Media Cache",
    "GPUPersistentCache",
    "GrShaderCache",
    "GraphiteDawnCache",
    "Profile 2/Code Cache",
    "ShaderCache",
    "Work/Cache",
    "Work/GPUCache",
    "component_crx_cache",
    "extensions_crx_cache",
};

// What stays, caches' look-alikes among it.
const Files kept = {
    {"Local State", R"({"profile":{"info_cache":{"Default":{},"Work":{}}}})"},
    {"Default/Bookmarks", "bookmarks"},
    {"Default/cache.js", "a file named like one"},
    {"Default/Extensions/abcd/1.0/Cache/keep", "an extension's own Cache"},
    {"Default/Service Worker/CacheStorage/keep", "site data"},
    {"Default/Service Worker/ScriptCache/keep", "the workers' scripts"},
    {"Default/Code Cache.txt", "not the folder"},
    {"Not A Profile/GPUCache/keep", "a folder of no profile"},
    {"Profile 01/Cache/keep", "no profile's name"},
    {"Work/Preferences", "{}"},
    {"Profile 2/History", "history"},
};

class CacheFoldersTest : public ::testing::Test {
  protected:
    CacheFoldersTest() {
        for (const auto& [path, content] : kept) {
            test::write_file(data / path, content);
        }
        for (const auto& cache : caches) {
            test::write_file(data / cache / "sub" / "data_0", std::string(cache_bytes, 'c'));
        }
    }

    // The files of `folder` but the manifest.
    static Files files_of(const fs::path& folder) {
        Files files = test::files_below(folder);
        files.erase(store::manifest_name().generic_string());
        files.erase(store::summary_name().generic_string());
        return files;
    }

    static constexpr std::size_t cache_bytes = 100'000;
    test::TempDir temp;
    const fs::path data = temp / "User Data";
    const fs::path root = temp / "Backups";
};

// The last report of a copy.
class LastProgress final : public ProgressSink {
  public:
    void stage(Stage) override {}
    void copied(const store::CopyProgress& progress) override { last = progress; }
    store::CopyProgress last;
};

TEST_F(CacheFoldersTest, ABackupLeavesOutTheCachesAndARestoreLeavesThemAbsent) {
    LastProgress progress;
    StopSwitch stop;
    test::NoBrowser browser;
    const Job job{progress, stop, browser};
    // Room for what is copied, not for the caches.
    test::FaultFileSystem disk(store::native_file_system());
    disk.free_space_answer = [](const fs::path&) { return std::uintmax_t{500'000}; };
    const BackupService service = test::service_over(data, root, disk);

    const BackupResult made = service.back_up(job);
    std::vector<std::string> left_out;
    for (const auto& folder : made.left_out) {
        left_out.push_back(folder.generic_string());
    }
    std::sort(left_out.begin(), left_out.end());
    EXPECT_EQ(left_out, caches);
    EXPECT_EQ(files_of(made.backup.path), kept) << "every other file, and nothing of a cache";
    EXPECT_EQ(progress.last.files_total, kept.size()) << "counted: only what is copied";
    EXPECT_EQ(progress.last.files_done, kept.size());

    const auto manifest = store::read_manifest(disk, made.backup.path).manifest;
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->left_out().size(), caches.size()) << "named in its manifest";
    const auto totals = service.totals(made.backup.path);
    ASSERT_TRUE(totals);
    EXPECT_EQ(totals->left_out, caches.size()) << "and read from its first lines by the list";
    const VerifyResult verified = service.verify(service.latest(), job);
    EXPECT_TRUE(verified.matches()) << "no cache is missing from it";

    test::write_file(data / "Default" / "Bookmarks", "changed since");
    const RestoreResult restored = service.restore(service.latest(), job);
    EXPECT_EQ(restored.caches_left_out, caches.size());
    EXPECT_EQ(files_of(data), kept) << "the caches absent: the browser makes them anew";

    // With the caches, everything; a manifest as before, naming nothing left out.
    for (const auto& cache : caches) {
        test::write_file(data / cache / "sub" / "data_0", std::string(cache_bytes, 'c'));
    }
    bool too_small = false;
    try {
        service.back_up(job, {.with_caches = true});
        ADD_FAILURE() << "the caches do not fit";
    } catch (const store::Error& error) {
        too_small = error.is<store::fault::NotEnoughSpace>();
    }
    EXPECT_TRUE(too_small) << "the whole is counted now";
    disk.free_space_answer = nullptr;
    const BackupResult whole = service.back_up(job, {.with_caches = true});
    EXPECT_TRUE(whole.left_out.empty());
    EXPECT_EQ(files_of(whole.backup.path), test::files_below(data));
    EXPECT_EQ(store::read_manifest_head(disk, whole.backup.path).left_out, 0u);
    EXPECT_EQ(service.totals(whole.backup.path)->left_out, 0u);
}

TEST_F(CacheFoldersTest, WithoutAReadableLocalStateTheUsualProfilesCachesAreLeftOut) {
    for (const char* broken : {"{\"profile\": {\"info_cache\": ", ""}) {
        SCOPED_TRACE(broken);
        test::write_file(data / "Local State", broken);
        test::QuietJob quiet;
        const BackupResult made = test::service_over(data, root).back_up(quiet.job());
        const Files backed_up = files_of(made.backup.path);
        EXPECT_TRUE(backed_up.contains("Work/Cache/sub/data_0"))
            << "a profile only Local State names is not known then";
        EXPECT_FALSE(backed_up.contains("Default/Cache/sub/data_0"));
        EXPECT_FALSE(backed_up.contains("Profile 2/Code Cache/sub/data_0"));
        EXPECT_FALSE(backed_up.contains("ShaderCache/sub/data_0"));
        EXPECT_EQ(made.left_out.size(), caches.size() - 2);
        test::clear(root);
    }
}

}  // namespace
}  // namespace larkspan
