/*
 * Copies small trees inside a temporary folder and compares what arrives, what is returned as
 * skipped and what the progress callback was told. Most tests fill src, copy to dst and read the
 * figures from a Recorder, which adds up reports over several copies and so is reset before each
 * one whose figures are compared. Failures and stops come from a FaultFileSystem around the native
 * one, which fails or watches a chosen call. Its call numbers depend on the copy's order of work:
 * the files are counted first, so a folder's second listing is the copy's own. The last tests call
 * remove_tree directly.
 */
#include "store/tree/tree_copy.h"
#include "store/tree/remove_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "store/backup/backup_check.h"
#include "store/backup/backup_copy.h"
#include "store/backup/manifest_file.h"
#include "store/fault/error.h"
#include "store/fault/stopped.h"
#include "store/fs/native_file_system.h"
#include "store/tree/folder_size.h"
#include "store/tree/tree_walk.h"
#include "support/fault_file_system.h"
#include "support/file_times.h"
#include "support/process_counts.h"
#include "support/temp_dir.h"
#include "support/tree_contents.h"

namespace larkspan::store {
namespace {

namespace fs = std::filesystem;
using test::Call;
using test::FaultFileSystem;
using test::files_in;
using test::TempDir;

// Everything a copy reports, in order.
struct Recorder {
    std::vector<CopyProgress> reports;
    // The files done of each report.
    std::vector<std::uintmax_t> done;

    // The callback holds a pointer to this recorder, which must stay where it is until the copy
    // returns; assigning a fresh value to it between copies is fine. The vectors have no lock and
    // rely on the callback running on the calling thread only, which SeveralWorkersReportLikeOne
    // checks.
    ProgressCallback on_progress() {
        return [this](const CopyProgress& progress) {
            reports.push_back(progress);
            done.push_back(progress.files_done);
        };
    }
    // Whether the last report, and only that, says the copy is finished, with every other
    // figure as the one before.
    bool ends_finished() const {
        if (reports.empty() || !reports.back().finished) {
            return false;
        }
        for (std::size_t i = 0; i + 1 < reports.size(); ++i) {
            if (reports[i].finished) {
                return false;
            }
        }
        // A single report has none before it to compare with, and the index size minus 2 would
        // wrap around, so that case is settled first. It is what a copy without files gives. With
        // two files the counts run 1, 2, 2, and the last two reports must agree in files and
        // bytes.
        return reports.size() == 1 ||
               (reports.back().files_done == reports[reports.size() - 2].files_done &&
                reports.back().bytes_done == reports[reports.size() - 2].bytes_done);
    }
};

// Relative path -> content for files, "<dir>" for folders.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> result;
    // The iterator does not enter folder links by default, so what a link leads to stays out of
    // the map. A root that does not exist throws.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        // Lexically: fs::relative would follow a link to where it leads.
        const std::string rel = it->path().lexically_relative(root).generic_string();
        // Asked before is_directory, which follows links and would show a link to a folder as
        // "<dir>".
        if (it->is_symlink()) {
            result[rel] = "<link>";
        } else if (it->is_directory()) {
            result[rel] = "<dir>";
        } else {
            result[rel] = test::read_file(it->path());
        }
    }
    return result;
}

void make_files(const fs::path& root, int count) {
    // Spread over a few folders and depths, as a profile is.
    for (int i = 0; i < count; ++i) {
        // The number chooses the place: file 4 goes to d1/f4, file 5 to d2/x/f5. Its content is
        // the number's digits, so sizes differ and a file that got another's content shows in a
        // snapshot.
        const fs::path folder = root / ("d" + std::to_string(i % 3)) / (i % 2 ? "x" : "");
        test::write_file(folder / ("f" + std::to_string(i)), std::to_string(i));
    }
}

// Neither src nor dst exists when a test begins; each test makes what it needs. The temporary
// folder is declared first because both paths are built from it.
class TreeCopy : public ::testing::Test {
  protected:
    TempDir temp;
    const fs::path src = temp / "src";
    const fs::path dst = temp / "dst";
    Recorder record;

    void copy() { copy_with_progress(native_file_system(), src, dst, record.on_progress()); }
};

TEST_F(TreeCopy, CopiesContentAndFolders) {
    test::write_file(src / "Local State", "{}");
    test::write_file(src / "Default" / "Cookies", std::string(70'000, '\x01'));
    test::write_file(src / "Default" / u8"\u00e9t\u00e9 \U0001F600", "non-ASCII name");
    test::write_file(src / "Default" / "empty", "");
    // A folder without files gives no report, so only the snapshot shows whether it was made.
    fs::create_directories(src / "Default" / "Cache" / "nothing here");
    copy();
    EXPECT_EQ(snapshot(dst), snapshot(src));
    // One report for each of the four files, the empty one included, then the finished one, which
    // repeats the 4.
    EXPECT_EQ(record.done, (std::vector<std::uintmax_t>{1, 2, 3, 4, 4}));
    EXPECT_TRUE(record.ends_finished());
    EXPECT_EQ(record.reports.front().files_total, 4u);
    // "Local State" has 2 bytes, "Cookies" 70,000 and the file with the non-ASCII name 14; the
    // empty file adds nothing.
    EXPECT_EQ(record.reports.back().bytes_done, 2u + 70'000u + 14u);
}

// Folders the caller leaves out are neither made, walked nor counted, on one thread as on
// several; each is told once, in walk order; a link of such a name stays a link.
TEST_F(TreeCopy, FoldersLeftOutAreNotMadeNorCounted) {
    test::write_file(src / "keep" / "a", "a");
    test::write_file(src / "keep" / "out" / "b", "b");  // the name, elsewhere: kept
    test::write_file(src / "out" / "c", "c");
    test::write_file(src / "out" / "deeper" / "d", "d");
    test::write_file(src / "keep" / "also out" / "e", "e");
    fs::create_directories(temp / "elsewhere");
    // Where links cannot be made the test goes on without this one, and the check for it below is
    // passed over.
    const bool linked = test::try_create_directory_link(temp / "elsewhere", src / "linked out");
    // Compares the whole path from the source's top, not the last name, so "out" at the top is
    // left out while "keep/out" is copied. "linked out" is named here too, to show that a link is
    // not dropped by a rule meant for folders.
    const auto leave_out = [](const PathText& rel_path) {
        const fs::path path(rel_path);
        return path == "out" || path == fs::path("keep") / "also out" || path == "linked out";
    };
    for (const std::size_t workers : {0, 3}) {
        SCOPED_TRACE(workers);
        record = {};
        std::vector<fs::path> told;
        copy_with_progress(native_file_system(), src, dst, record.on_progress(),
                           {.workers = workers,
                            .leave_out_folder = leave_out,
                            .folder_left_out = [&told](const PathText& rel_path) {
                                told.emplace_back(rel_path);
                            }});
        auto expected = snapshot(src);
        // Takes the left-out folders and all below them from the source's snapshot by prefix.
        // "keep/out/b" stays, since "out" is not at its start, and so does "linked out".
        std::erase_if(expected, [](const auto& entry) {
            return entry.first.rfind("out", 0) == 0 || entry.first.rfind("keep/also out", 0) == 0;
        });
        EXPECT_EQ(snapshot(dst), expected);
        EXPECT_EQ(record.reports.front().files_total, 2u) << "only what is copied is counted";
        EXPECT_EQ(record.done.back(), 2u);
        // Sorted because the order in which a folder's entries are listed is up to the file
        // system.
        std::sort(told.begin(), told.end());
        EXPECT_EQ(told, (std::vector<fs::path>{fs::path("keep") / "also out", "out"}));
        if (linked) {
            EXPECT_TRUE(fs::is_symlink(dst / "linked out")) << "a link is kept as the link";
        }
    }
    // The count has to apply the same rule as the copy, or the total in the reports would never be
    // reached: keep/a and keep/out/b make 2, with one worker as with four.
    EXPECT_EQ(count_files(native_file_system(), src, 1, leave_out), 2u);
    EXPECT_EQ(count_files(native_file_system(), src, 4, leave_out), 2u);
}

// A plain copy takes a missing source as an empty one: it makes the destination and gives one
// report, finished, with 0 files. The same source makes copy_as_backup throw, as the next test
// shows.
TEST_F(TreeCopy, MissingSourceOrNoFilesGivesOnlyTheFinalReport) {
    struct Case {
        const char* what;
        bool make_source;
    };
    for (const Case c : {Case{"missing source", false}, Case{"folders only", true}}) {
        SCOPED_TRACE(c.what);
        fs::remove_all(src);
        if (c.make_source) {
            fs::create_directories(src / "a" / "b");
            fs::create_directories(src / "c");
        }
        record = {};
        copy();
        EXPECT_EQ(record.done, std::vector<std::uintmax_t>{0});
        EXPECT_TRUE(record.ends_finished());
        EXPECT_TRUE(fs::is_directory(dst));
        if (c.make_source) {
            EXPECT_EQ(snapshot(dst), snapshot(src));
        } else {
            EXPECT_TRUE(fs::is_empty(dst));
        }
    }
}

TEST_F(TreeCopy, AsABackupNoFolderAtTheSourceFailsTheCopy) {
    // Found by the copy itself, as when the folder goes after the caller looked.
    const struct {
        const char* what;
        // Run inside the loop, after src has been cleared, so that each case finds only what it
        // made itself. The first makes nothing on purpose.
        std::function<void()> make_source;
    } cases[] = {
        {"nothing there", [] {}},
        {"a file", [this] { test::write_file(src, "not a folder"); }},
#ifndef _WIN32
        {"a link that leads nowhere",
         [this] { fs::create_directory_symlink(temp / "not mounted", src); }},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the plain file or the link the case before left at src; a link is removed as a
        // link and not followed.
        fs::remove_all(src);
        fs::remove_all(dst);
        c.make_source();
        EXPECT_THROW(
            copy_as_backup(native_file_system(), src, dst, {}, [](const CopyProgress&) {}, {}),
            fs::filesystem_error);
    }
}

TEST_F(TreeCopy, ReportsEveryFileInCountOrder) {
    for (const int files : {49, 50, 1250}) {
        SCOPED_TRACE(files);
        fs::remove_all(src);
        make_files(src, files);
        record = {};
        copy();
        // For 49 files there are 50 reports: 1 to 49 in order, then the finished one, which
        // repeats 49. Each of the first 49 already gives the full total, so the count is complete
        // before the first file is reported.
        ASSERT_EQ(record.done.size(), static_cast<std::size_t>(files) + 1);
        for (int i = 0; i < files; ++i) {
            EXPECT_EQ(record.done[static_cast<std::size_t>(i)], static_cast<std::uintmax_t>(i) + 1);
            EXPECT_EQ(record.reports[static_cast<std::size_t>(i)].files_total,
                      static_cast<std::uintmax_t>(files));
        }
        EXPECT_TRUE(record.ends_finished());
        EXPECT_EQ(record.reports.back().bytes_done, folder_size_bytes(native_file_system(), src));
    }
}

// The destination is replaced and not merged into: files and folders the source lacks are gone
// afterwards. "keep" is shorter in the source, so old bytes left behind its end would show too.
TEST_F(TreeCopy, ReplacesWhatWasAtTheDestination) {
    test::write_file(src / "keep", "new");
    test::write_file(dst / "keep", "old content, longer");
    test::write_file(dst / "extra", "gone afterwards");
    test::write_file(dst / "old folder" / "deep" / "file", "gone too");
    copy();
    EXPECT_EQ(snapshot(dst), (std::map<std::string, std::string>{{"keep", "new"}}));
}

TEST_F(TreeCopy, ReplacesAPlainFileAtTheDestination) {
    test::write_file(src / "a", "a");
    test::write_file(dst, "a file where the folder goes");
    copy();
    EXPECT_EQ(snapshot(dst), snapshot(src));
}

TEST_F(TreeCopy, FilesItCannotCopyAreReportedNeverLeftInPartAndStillCounted) {
    struct Case {
        const char* what;
        std::function<bool(const fs::path& file)> make;  // false: not possible here
        // The dangling link and the pipe hold nothing a copy could take, so they are left out
        // without a word in the skipped list. They still count towards the files done.
        bool reported;                                   // a failure, or nothing to copy
    };
    // Lives outside the loop because the file must still be held open while the copy runs further
    // down.
    std::unique_ptr<test::ExclusiveOpen> held;
    const Case cases[] = {
        {"a link that leads nowhere",
         [&](const fs::path& file) { return test::try_create_file_link(temp / "gone", file); },
         false},
        {"a named pipe", [](const fs::path& file) { return test::try_make_pipe(file); }, false},
        {"no permission to read",
         [](const fs::path& file) {
             if (!test::permission_bits_bind()) {
                 return false;
             }
             test::write_file(file, "secret");
             fs::permissions(file, fs::perms::none);
             return true;
         },
         true},
        {"held open by a running browser",
         [&](const fs::path& file) {
             test::write_file(file, "held");
             held = std::make_unique<test::ExclusiveOpen>(file);
             return held->held();
         },
         true},
        {"its write fails half way",
         [](const fs::path& file) {
             test::write_file(file, std::string(300'000, 'w'));
             return true;
         },
         true},
    };
    test::write_file(src / "good", "fine");
    std::vector<std::string> expected_reports;
    // Starts at 1 for "good"; each case that can be made here adds one.
    std::size_t files = 1;
    for (const auto& c : cases) {
        const fs::path file = src / "d" / c.what;
        fs::create_directories(file.parent_path());
        // A case this system cannot make may have left its file behind, as when the permission
        // bits do not bind or the file cannot be held. It is removed so that the copy does not
        // meet it uncounted. The error code is passed so that a file never made does not throw.
        if (!c.make(file)) {
            std::error_code error;
            fs::remove(file, error);
            continue;
        }
        ++files;
        if (c.reported) {
            expected_reports.push_back((fs::path("d") / c.what).string());
        }
    }
    // Its data written, the system fails it when it is closed.
    FaultFileSystem fs(native_file_system(),
                       {.nth = 1,
                        .kind = Call::close,
                        .path = dst / "d" / "its write fails half way",
                        .error = std::make_error_code(std::errc::file_too_large)});
    const auto skipped = copy_with_progress(fs, src, dst, record.on_progress());
    std::vector<std::string> reported;
    for (const auto& file : skipped) {
        reported.push_back(file.path.string());
        EXPECT_FALSE(file.reason.empty()) << file.path;
    }
    // Both lists are sorted, since the order in which workers come upon the failures is not fixed.
    std::sort(reported.begin(), reported.end());
    std::sort(expected_reports.begin(), expected_reports.end());
    EXPECT_EQ(reported, expected_reports);
    for (const auto& file : skipped) {
        if (file.path.filename() == "its write fails half way") {
            EXPECT_EQ(file.reason, std::make_error_code(std::errc::file_too_large).message());
        }
    }
    EXPECT_EQ(record.done.size(), files + 1) << "every file counts as done";
    // The report before the finished one already stands at the full count, so a file that failed
    // moved it on like any other.
    EXPECT_EQ(record.done[files - 1], files);
    // These are the 4 bytes of "fine". The 300,000 bytes of the file that fails on closing had
    // been written by then, and still must not be counted.
    EXPECT_EQ(record.reports.back().bytes_done, 4u) << "only the file copied counts its bytes";
    auto copied = snapshot(dst);
    EXPECT_EQ(copied, (std::map<std::string, std::string>{{"d", "<dir>"}, {"good", "fine"}}))
        << "nothing under the name of a file that could not be copied";
}

TEST_F(TreeCopy, FoldersItCannotListAreReportedThoseGoneAreNot) {
    struct Case {
        const char* what;
        // Makes src/"a" unlistable or gone; false: not possible here.
        std::function<bool(const fs::path& a)> make;
        // What the copy's own listing of src/"a" (the second, after the count's) meets.
        std::error_code error;
        bool removed;  // removed just before the copy opens it
        bool reported;
    };
    const fs::path a = src / "a";
    const auto no_permission = [](const fs::path& folder) {
        if (!test::permission_bits_bind()) {
            return false;
        }
        // Without the read bit the folder's names cannot be listed, though it can still be entered
        // by name.
        fs::permissions(folder, fs::perms::owner_write | fs::perms::owner_exec);
        return true;
    };
    const auto always = [](const fs::path&) { return true; };
    const Case cases[] = {
        {"no permission to list", no_permission, {}, false, true},
        {"the disk fails while listing", always, std::make_error_code(std::errc::io_error), false,
         true},
        {"removed since its parent was listed", always, {}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(src);
        test::write_file(src / "good", "fine");
        test::write_file(a / "inside", "unseen");
        if (!c.make(a)) {
            continue;
        }
        // A case without an error has nth 0, which fails no call. The variable shares its name
        // with the namespace alias, but before "::" only namespaces and types are looked up, so
        // fs::remove_all below still means the library's.
        FaultFileSystem fs(
            native_file_system(),
            {.nth = c.error ? 2u : 0u, .kind = Call::list, .path = a, .error = c.error});
        int opened = 0;
        fs.set_before_call([&](const test::CallRecord& call) {
            // The increment comes last, so only openings of src/"a" are counted. The first is the
            // count's and the second the copy's; removing the folder just before the second leaves
            // it listed in its parent but gone when it is opened.
            if (c.removed && call.kind == Call::open_folder && call.path == a && ++opened == 2) {
                fs::remove_all(a);
            }
        });
        // With no extra workers, the plain int in the hook above needs no lock.
        const auto skipped = copy_with_progress(fs, src, dst, record.on_progress(), {.workers = 0});
        std::error_code ignored;  // gone in one case
        // Given back so that the next round's remove_all can list the folder and clear it.
        fs::permissions(a, fs::perms::owner_all, ignored);
        if (c.reported) {
            ASSERT_EQ(skipped.size(), 1u);
            EXPECT_EQ(skipped[0].path, "a");
            EXPECT_FALSE(skipped[0].reason.empty());
        } else {
            EXPECT_TRUE(skipped.empty());
        }
        EXPECT_EQ(test::read_file(dst / "good"), "fine");
        EXPECT_FALSE(fs::exists(dst / "a" / "inside"));
    }
}

// A folder below the top that cannot be listed is only reported, as in the test before. When it is
// the top itself nothing would be copied, so the copy has to throw instead of returning an almost
// empty result.
TEST_F(TreeCopy, ASourceThatCannotBeListedFailsTheCopy) {
    test::write_file(src / "good", "fine");
    // The count's listing goes by; the copy's own fails.
    FaultFileSystem fs(native_file_system(), {.nth = 2, .kind = Call::list, .path = src});
    // Caught by hand because the code and the path are checked too: the error has to name the
    // source folder. A fault given no error of its own fails with io_error.
    try {
        copy_with_progress(fs, src, dst, record.on_progress());
        ADD_FAILURE() << "reported as complete";
    } catch (const fs::filesystem_error& failure) {
        EXPECT_EQ(failure.code(), std::make_error_code(std::errc::io_error));
        EXPECT_EQ(failure.path1(), src);
    }
}

// These three errors say something of the destination as a whole, so the copy throws at the first.
// One such as file_too_large concerns a single file, which is skipped and reported while the copy
// goes on.
TEST_F(TreeCopy, ADestinationThatWillFailEveryFileStopsTheCopyAtOnce) {
    make_files(src, 300);
    struct Case {
        const char* what;
        std::errc error;
    };
    const Case cases[] = {
        {"disk full", std::errc::no_space_on_device},
        {"read-only", std::errc::read_only_file_system},
        {"gone", std::errc::no_such_file_or_directory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every file closed from the 21st on fails.
        FaultFileSystem fs(native_file_system(), {.nth = 21,
                                                  .kind = Call::close,
                                                  .error = std::make_error_code(c.error),
                                                  .onwards = true});
        std::size_t reported = 0;
        try {
            copy_with_progress(fs, src, dst, [&](const CopyProgress&) { ++reported; },
                               {.workers = 4});
            ADD_FAILURE() << "reported as complete";
        } catch (const fs::filesystem_error& failure) {
            EXPECT_EQ(failure.code(), std::make_error_code(c.error));
            // A prefix test: the path in the error must lie at or below dst, so that the
            // destination is named and not the source.
            EXPECT_TRUE(failure.path1().native().rfind(dst.native(), 0) == 0) << failure.path1();
        }
        const auto log = fs.log();
        const auto closed = std::count_if(log.begin(), log.end(), [](const test::CallRecord& call) {
            return call.kind == Call::close;
        });
        // Twenty closings succeed, each of the four workers may then meet one failure of its own
        // before it sees the stop, and one more is allowed for: 25 at most out of 300 files.
        EXPECT_LE(closed, 20 + 4 + 1) << "no worker went on after the failure";
        // Only a file whose closing succeeded may be reported as done, and there are no more than
        // twenty of those. There may be fewer, since the failure can overtake reports still
        // waiting.
        EXPECT_LE(reported, 20u);
    }
}

// A folder moved to another disk and linked back, as users move data: the copy keeps the
// link as a link, written as it was (relative or absolute), and says that what it leads to
// is not in the copy; a link to a file is followed.
TEST_F(TreeCopy, FileLinksAreFollowedFolderLinksStayLinks) {
    test::write_file(temp / "outside" / "target file", "target content");
    test::write_file(temp / "outside" / "inner" / "must not be copied", "x");
    fs::create_directories(src / "Default");
    const fs::path absolute = temp / "outside" / "inner";
    // Read from the link's own folder, src/Default: two steps up is the temporary folder, then
    // outside/inner. dst lies beside src, so the same text leads to the same place from the copy.
    const fs::path relative = fs::path("..") / ".." / "outside" / "inner";
    if (!test::try_create_file_link(temp / "outside" / "target file", src / "file link") ||
        !test::try_create_directory_link(absolute, src / "Cache") ||
        !test::try_create_directory_link(relative, src / "Default" / "Media")) {
        GTEST_SKIP() << "this system does not allow symbolic links here";
    }
    const auto skipped = copy_with_progress(native_file_system(), src, dst, record.on_progress());
    EXPECT_EQ(snapshot(dst), (std::map<std::string, std::string>{{"file link", "target content"},
                                                                 {"Cache", "<link>"},
                                                                 {"Default", "<dir>"},
                                                                 {"Default/Media", "<link>"}}));
    EXPECT_FALSE(fs::is_symlink(dst / "file link"));
    EXPECT_EQ(fs::read_symlink(dst / "Cache"), absolute);
    EXPECT_EQ(fs::read_symlink(dst / "Default" / "Media"), relative);
    std::map<std::string, std::string> said;
    for (const auto& file : skipped) {
        // The skipped list holds kept links as well as failures, and kept_link tells them apart.
        // It has to be true before link_target is read on the next line.
        ASSERT_TRUE(file.kept_link()) << file.path << ": " << file.reason;
        said[file.path.generic_string()] = file.link_target->string();
    }
    EXPECT_EQ(said, (std::map<std::string, std::string>{{"Cache", absolute.string()},
                                                        {"Default/Media", relative.string()}}));
    // The followed file link is the one file there is: a report for it, then the finished one. The
    // two folder links are not counted.
    EXPECT_EQ(record.done, (std::vector<std::uintmax_t>{1, 1})) << "a link counts as no file";
    EXPECT_EQ(test::read_file(absolute / "must not be copied"), "x") << "the target is only read";
}

#ifdef _WIN32
// A junction, as folders are moved to another disk on Windows without the right to make
// symbolic links: it comes back as a junction to the same place, which needs no such right.
TEST_F(TreeCopy, AJunctionStaysAJunction) {
    const fs::path moved = temp / "outside" / "Cache";
    test::write_file(moved / "data_0", "not copied");
    fs::create_directories(src);
    FileSystem& disk = native_file_system();
    const FolderLink junction{moved, FolderLink::Kind::junction};
    {
        // The inner scope closes the handle on src before the copy begins.
        const auto folder = disk.open_folder(src, false);
        ASSERT_TRUE(folder);
        // make_link gives back an error, so a true value here means that the junction was not
        // made.
        if (disk.make_link(**folder, "Cache", junction)) {
            GTEST_SKIP() << "this system makes no junctions";
        }
    }
    const auto skipped = copy_with_progress(disk, src, dst, [](const CopyProgress&) {});
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_TRUE(skipped[0].kept_link());
    EXPECT_EQ(skipped[0].path, "Cache");
    const auto folder = disk.open_folder(dst, false);
    ASSERT_TRUE(folder);
    // Read back through the file system's own call, and compared with the kind as well as the
    // target: a symbolic link to the same place would not pass.
    const auto copied = disk.read_link(**folder, "Cache");
    ASSERT_TRUE(copied) << copied.error().message();
    EXPECT_EQ(*copied, junction);
    EXPECT_EQ(test::read_file(moved / "data_0"), "not copied") << "the target is only read";
}
#endif

// A link that cannot be read or made is left out and said with the system's reason; a
// destination that will fail every entry stops the copy.
TEST_F(TreeCopy, ALinkThatCannotBeKeptIsReported) {
    fs::create_directories(src);
    test::write_file(src / "Local State", "state");
    // The link leads to the folder that holds src itself, so a copy that followed it would come
    // round to the source again.
    if (!test::try_create_directory_link(temp.path(), src / "Cache")) {
        GTEST_SKIP() << "this system does not allow symbolic links here";
    }
    struct Case {
        Call call;
        std::errc error;
        bool stops;
    };
    // The same failed call, make_link, ends in two ways by its error: permission_denied costs only
    // this link, while no_space_on_device would meet every later entry too and so throws.
    for (const Case c : {Case{Call::read_link, std::errc::permission_denied, false},
                         Case{Call::make_link, std::errc::permission_denied, false},
                         Case{Call::make_link, std::errc::no_space_on_device, true}}) {
        SCOPED_TRACE(test::name_of(c.call));
        FaultFileSystem fs(native_file_system(),
                           {.nth = 1, .kind = c.call, .error = std::make_error_code(c.error)});
        if (c.stops) {
            EXPECT_THROW(copy_with_progress(fs, src, dst, [](const CopyProgress&) {}),
                         fs::filesystem_error);
            continue;
        }
        const auto skipped = copy_with_progress(fs, src, dst, [](const CopyProgress&) {});
        ASSERT_EQ(skipped.size(), 1u);
        EXPECT_FALSE(skipped[0].kept_link());
        EXPECT_EQ(skipped[0].path, "Cache");
        EXPECT_EQ(skipped[0].reason, std::make_error_code(c.error).message());
        // The status of the name itself is asked for, without following it, so that a link left
        // there would be found wherever it leads.
        EXPECT_FALSE(fs::exists(fs::symlink_status(dst / "Cache")));
        EXPECT_EQ(test::read_file(dst / "Local State"), "state");
    }
}

TEST_F(TreeCopy, KeepsTimesAndPermissionBits) {
    struct Case {
        const char* name;
        fs::perms perms;
    };
    const Case cases[] = {
        {"normal", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read},
        {"executable", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec},
        {"read-only", fs::perms::owner_read | fs::perms::group_read},
        {"private", fs::perms::owner_read | fs::perms::owner_write},
    };
    // The seed runs 0 to 3 over the cases and is started again for the checks, so both loops must
    // go through the table in the same order.
    int seed = 0;
    for (const auto& c : cases) {
        const fs::path file = src / "Default" / c.name;
        test::write_file(file, c.name);
        // The order matters: writing would change the modify time, so the times come after the
        // content, and the permissions come last because one case takes away the right to write.
        test::set_file_times(file, test::odd_times(seed++));
        fs::permissions(file, c.perms);
    }
    copy();
    seed = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path copied = dst / "Default" / c.name;
        EXPECT_EQ(test::file_times(copied), test::odd_times(seed++));  // before reading it
        EXPECT_EQ(test::read_file(copied), c.name);
        EXPECT_EQ(fs::status(copied).permissions(),
                  fs::status(src / "Default" / c.name).permissions());
    }
}

// The refusals of a copy, with both folders.
Fault into_source(const fs::path& from, const fs::path& to) {
    return fault::CopyIntoSource{from, to};
}
// Functions and not ready-made faults, so that a case names the refusal it expects and the loop
// builds it from the very paths it handed to the copy.
Fault clears_source(const fs::path& from, const fs::path& to) {
    return fault::CopyClearsSource{from, to};
}
Fault onto_itself(const fs::path& from, const fs::path& to) {
    return fault::CopyOntoItself{from, to};
}

TEST_F(TreeCopy, RefusesOverlappingFoldersBeforeTouchingAnything) {
    test::write_file(src / "Default" / "Cookies", "precious");
    const std::string sep(1, static_cast<char>(fs::path::preferred_separator));
    struct Case {
        const char* what;
        fs::path from;
        fs::path to;
        Fault (*fault)(const fs::path& from, const fs::path& to);
    };
    // Neither dst nor x exists here, so the paths that go through them and back by ".." cannot be
    // followed by the system as they stand; the overlap has to be found all the same.
    // "clears_source" is the reverse overlap: replacing the destination would delete the source
    // within it.
    const Case cases[] = {
        {"destination inside source", src, src / "Backups" / "Chrome_1", into_source},
        {"through ..", src, temp / "dst" / ".." / "src" / "Default" / "copy", into_source},
        {"trailing separator", fs::path(src.native() + fs::path::preferred_separator), src / "b",
         into_source},
        {"source inside destination", src / "Default", src, clears_source},
        {"source inside destination through ..", src / "Default", temp / "x" / ".." / "src",
         clears_source},
        {"the same folder", src, temp / "src" / ".", onto_itself},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        record = {};
        try {
            copy_with_progress(native_file_system(), c.from, c.to, record.on_progress());
            ADD_FAILURE() << "the copy was not refused";
        } catch (const Error& refusal) {
            // The refusal carries both paths as the caller wrote them, with their ".." and
            // trailing separator, not a tidied form.
            EXPECT_TRUE(refusal.fault() == c.fault(c.from, c.to)) << refusal.what();
        }
        // The refusal has to come before any work: no report, the file still there, and no folder
        // made for a destination inside the source.
        EXPECT_TRUE(record.reports.empty());
        EXPECT_EQ(test::read_file(src / "Default" / "Cookies"), "precious");
        EXPECT_FALSE(fs::exists(src / "Backups"));
        EXPECT_FALSE(fs::exists(src / "Default" / "copy"));
    }
}

TEST_F(TreeCopy, RefusesALinkThatLeadsIntoTheSource) {
    test::write_file(src / "Default" / "Cookies", "precious");
    if (!test::try_create_directory_link(src, temp / "alias")) {
        GTEST_SKIP() << "this system does not allow symbolic links here";
    }
    // By their text the two paths have nothing in common with src; only following the link shows
    // that alias/inner is src/inner. In the second call the destination is src itself under its
    // other name, and replacing it would delete the folder being copied.
    EXPECT_THROW(copy_with_progress(native_file_system(), src, temp / "alias" / "inner",
                                    record.on_progress()),
                 Error);
    EXPECT_THROW(copy_with_progress(native_file_system(), src / "Default", temp / "alias",
                                    record.on_progress()),
                 Error);
    EXPECT_EQ(test::read_file(src / "Default" / "Cookies"), "precious");
}

TEST_F(TreeCopy, ACallbackThatThrowsStopsTheCopy) {
    make_files(src, 120);
    int calls = 0;
    const auto stop_at_ten = [&calls](const CopyProgress&) {
        if (++calls == 10) {
            throw std::runtime_error("stop");
        }
    };
    EXPECT_THROW(copy_with_progress(native_file_system(), src, dst, stop_at_ten),
                 std::runtime_error);
    // The callback is not called again once it has thrown, not even with a finished report.
    EXPECT_EQ(calls, 10);
    std::size_t copied = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dst)) {
        copied += entry.is_regular_file() ? 1 : 0;
    }
    // A file is in place before it is reported, so the tenth is there although its report threw.
    // Files that workers may have begun beyond it must not remain.
    EXPECT_EQ(copied, 10u) << "what was copied before the failure stays";
}

TEST_F(TreeCopy, CopiesIntoPathsLongerThan260Characters) {
    test::write_file(src / "Default" / "Cookies", "cookies");
    test::write_file(src / "Local State", "state");
    test::set_file_times(src / "Default" / "Cookies", test::odd_times(3));
    const fs::path top = temp / std::string(60, 'L');
    fs::path deep = top;
    // Each turn adds 61 characters, a separator and 60 letters. From a temporary path of 20 the
    // length goes 81, 142, 203, 264, 325, where the loop ends. No single name is long; only the
    // whole path is.
    while (deep.native().size() < 270) {
        deep /= std::string(60, 'L');
    }
    const fs::path long_dst = deep / "User Data";

    // The copy, the count, the size and the removal are all given the plain path and have to cope
    // with its length themselves. Only the test's own direct access goes through test::extended.
    copy_with_progress(native_file_system(), src, long_dst, record.on_progress());

    EXPECT_EQ(record.done, (std::vector<std::uintmax_t>{1, 2, 2}));
    EXPECT_EQ(count_files(native_file_system(), long_dst, worker_count(native_file_system())), 2u);
    // The 7 bytes of "cookies" and the 5 of "state".
    EXPECT_EQ(folder_size_bytes(native_file_system(), long_dst), 12u);
    const fs::path cookies = test::extended(long_dst / "Default" / "Cookies");
    EXPECT_EQ(test::file_times(cookies), test::odd_times(3));
    EXPECT_EQ(test::read_file(cookies), "cookies");
    remove_tree(native_file_system(), top);
    EXPECT_FALSE(fs::exists(test::extended(top)));
}

// A missing folder counts as 0 and does not throw, and the empty folders add nothing to the 77
// files.
TEST_F(TreeCopy, CountFilesMatchesTheWalk) {
    EXPECT_EQ(
        count_files(native_file_system(), temp / "missing", worker_count(native_file_system())),
        0u);
    make_files(src, 77);
    fs::create_directories(src / "empty" / "folders");
    EXPECT_EQ(count_files(native_file_system(), src, worker_count(native_file_system())), 77u);
}

TEST_F(TreeCopy, SeveralWorkersReportLikeOne) {
    // A wide folder shared out among the workers, and files at several depths.
    for (int i = 0; i < 600; ++i) {
        test::write_file(src / "Cache" / ("f" + std::to_string(i)), std::to_string(i));
    }
    make_files(src, 650);
    const std::uintmax_t total = 1250;
    std::vector<std::uintmax_t> expected_done;
    for (std::uintmax_t copied = 1; copied <= total; ++copied) {
        expected_done.push_back(copied);
    }
    // The finished report repeats the total, so the list runs 1 to 1,250 and then 1,250 again.
    expected_done.push_back(total);

    for (const std::size_t workers : {0, 1, 2, 4}) {
        SCOPED_TRACE(workers);
        record = {};
        const auto caller = std::this_thread::get_id();
        bool elsewhere = false;
        copy_with_progress(native_file_system(), src, dst,
                           [&](const CopyProgress& progress) {
                               // Gathered over all the calls and checked once at the end; one call
                               // from another thread is enough to leave it true.
                               elsewhere |= std::this_thread::get_id() != caller;
                               record.on_progress()(progress);
                           },
                           {.workers = workers});
        EXPECT_EQ(record.done, expected_done) << "once per file, in count order";
        EXPECT_EQ(record.reports.back().bytes_done, folder_size_bytes(native_file_system(), src));
        EXPECT_FALSE(elsewhere) << "callbacks run on the calling thread only";
        EXPECT_EQ(snapshot(dst), snapshot(src));
    }
}

TEST_F(TreeCopy, AFailureStopsTheWorkersAndKeepsExactlyTheReportedFiles) {
    // 40 branches three folders deep, 25 files at the bottom of each.
    for (int branch = 0; branch < 40; ++branch) {
        for (int i = 0; i < 25; ++i) {
            test::write_file(
                src / ("d" + std::to_string(branch)) / "x" / "y" / "z" / ("f" + std::to_string(i)),
                "content");
        }
    }
    // What goes wrong decides what is thrown: a folder that cannot be made gives filesystem_error,
    // the callback's own runtime_error comes through as it is, and a stop gives Stopped.
    enum class Failure { deep_folder, progress_callback, stop_requested };
    struct Case {
        const char* what;
        Failure failure;
    };
    const Case cases[] = {{"a deep folder cannot be made", Failure::deep_folder},
                          {"the progress callback throws", Failure::progress_callback},
                          {"a stop is requested", Failure::stop_requested}};
    // One copy first, so threads a runtime starts with the first thread of the process
    // (a sanitizer's, say) are already counted.
    copy_with_progress(native_file_system(), src, temp / "first", [](const CopyProgress&) {},
                       {.workers = 4});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dst);
        // Taken afresh for each case just before its copy, and compared after it has thrown, so a
        // thread or handle that outlives the failure shows as a difference.
        const std::size_t threads = test::thread_count();
        const std::size_t handles = test::open_handle_count();
        std::size_t reported = 0;
        fs::path blocker;
        std::stop_source stop;
        const auto on_progress = [&](const CopyProgress&) {
            ++reported;
            if (c.failure == Failure::stop_requested && reported == 300) {
                stop.request_stop();
            }
            if (c.failure == Failure::progress_callback && reported == 300) {
                throw std::runtime_error("stop");
            }
            // Done at the first report only, as blocker is no longer empty afterwards. The workers
            // are already running, so it looks for a branch whose folder "y" is not there yet; the
            // copy then fails when it comes to make that folder.
            if (c.failure == Failure::deep_folder && blocker.empty()) {
                // A plain file where a branch's third-level folder is yet to be made.
                for (int branch = 0; branch < 40 && blocker.empty(); ++branch) {
                    const fs::path y = dst / ("d" + std::to_string(branch)) / "x" / "y";
                    if (!fs::exists(y)) {
                        blocker = y;
                        test::write_file(y, "in the way");
                    }
                }
                ASSERT_FALSE(blocker.empty()) << "the walk ran ahead of every branch";
            }
        };
        if (c.failure == Failure::deep_folder) {
            EXPECT_THROW(
                copy_with_progress(native_file_system(), src, dst, on_progress, {.workers = 4}),
                fs::filesystem_error);
        } else if (c.failure == Failure::stop_requested) {
            EXPECT_THROW(copy_with_progress(native_file_system(), src, dst, on_progress,
                                            {.stop = stop.get_token(), .workers = 4}),
                         Stopped);
            // The stop is asked for inside the 300th callback, and files copied by then but not
            // yet reported are not reported any more.
            EXPECT_EQ(reported, 300u) << "stopped at the next file";
        } else {
            EXPECT_THROW(
                copy_with_progress(native_file_system(), src, dst, on_progress, {.workers = 4}),
                std::runtime_error);
        }
        EXPECT_LT(reported, 1000u);
        // The plain file put in the way was made by the test, so it is taken off the count. What
        // is left must equal the reports: a file copied but not reported when the copy failed has
        // to be removed again.
        EXPECT_EQ(files_in(dst) - (blocker.empty() ? 0 : 1), reported)
            << "the files reported, no more, no fewer";
        EXPECT_EQ(test::thread_count(), threads) << "every worker joined";
        EXPECT_EQ(test::open_handle_count(), handles) << "nothing left open";
    }
}

// A stop is seen within moments, not only once a batch of files, or a file of gigabytes,
// is through: between the pieces of a file, and between the files a worker holds.
TEST_F(TreeCopy, AStopIsSeenWithinAFileAndWithinABatch) {
    test::write_file(src / "big", std::string(2 * 1024 * 1024, 'b'));  // 16 pieces
    for (int i = 0; i < 7; ++i) {
        test::write_file(src / ("small" + std::to_string(i)), "s");
    }
    // No one may write to it, so a copy without a manifest may lend it by a link.
    fs::permissions(src / "big", fs::perms::owner_read | fs::perms::group_read);
    const fs::path backup = temp / "backup";
    copy_as_backup(native_file_system(), src, backup, {}, [](const CopyProgress&) {}, {});
    const fs::path earlier = temp / "earlier";  // a copy with no manifest
    copy_with_progress(native_file_system(), src, earlier, [](const CopyProgress&) {}, {});
    const auto manifest = read_manifest(native_file_system(), backup).manifest;
    ASSERT_TRUE(manifest);

    // One worker, so that the number of calls made after the stop can be bounded tightly.
    const auto backup_copy = [&](FileSystem& fs, std::stop_token stop) {
        copy_as_backup(fs, src, dst, {}, [](const CopyProgress&) {}, {.stop = stop, .workers = 1});
    };
    const auto checked_copy = [&](FileSystem& fs, std::stop_token stop) {
        copy_checked(fs, backup, dst, *manifest, [](const CopyProgress&) {},
                     {.stop = stop, .workers = 1});
    };
    // A case asks for a stop just before a certain call and says how many such calls may happen
    // altogether. With reads of "big", the stop comes before the second, that read may still run,
    // and one more is allowed: 3, where the whole file takes 16 pieces. The limit of 99 leaves the
    // count open, as those cases are only about how the copy ends.
    const struct {
        const char* what;
        Call stop_at;    // the stop is asked for at the `nth` such call...
        const char* on;  // ...on this file or folder, or on any
        int nth;
        int most_calls_of_those;  // how many of those calls there may be in all
        std::function<void(FileSystem&, std::stop_token)> run;
    } cases[] = {
        {"within a file of a backup's copy", Call::read, "big", 2, 3, backup_copy},
        {"within a file of a check against the manifest", Call::read, "big", 2, 3,
         [&](FileSystem& fs, std::stop_token stop) {
             check_backup(fs, backup, *manifest, {.stop = stop, .threads = 1});
         }},
        {"within a file read for its hash, to be linked", Call::read, "big", 2, 3,
         [&](FileSystem& fs, std::stop_token stop) {
             // The earlier copy comes without records, so there is no stored hash to use and the
             // file itself is read before it is linked. That is a reading loop of its own, which
             // has to look for the stop too.
             copy_as_backup(fs, src, dst, {}, [](const CopyProgress&) {},
                            {.stop = stop, .workers = 1, .link_from = earlier});
         }},
        {"within the files a worker holds", Call::open_file, nullptr, 2, 2, backup_copy},
        // After the walk's last look, before a worker's first file: no file is reported,
        // and the copy must still end as stopped, never as complete without its files.
        {"before a backup's first file", Call::open_folder, "dst", 1, 99, backup_copy},
        {"before a checked copy's first file", Call::open_folder, "dst", 1, 99, checked_copy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared so that the check for "big" at the end cannot find the file of an earlier case,
        // since a run that only checks a backup does not touch dst.
        store::remove_tree(native_file_system(), dst);
        FaultFileSystem fs(native_file_system());
        std::stop_source stop;
        // Atomic because the hook runs on whichever thread makes the call.
        std::atomic<int> calls = 0;
        fs.set_before_call([&](const test::CallRecord& call) {
            // Counts only the calls that match in kind and in name, since the increment is reached
            // last. The equality makes the request once, at the chosen call.
            if (call.kind == c.stop_at && (c.on == nullptr || call.path.filename() == c.on) &&
                ++calls == c.nth) {
                stop.request_stop();
            }
        });
        EXPECT_THROW(c.run(fs, stop.get_token()), Stopped);
        EXPECT_LE(calls, c.most_calls_of_those) << "seen within moments of the stop";
        if (c.stop_at == Call::read) {
            EXPECT_FALSE(fs::exists(dst / "big")) << "nothing of a file cut off is kept";
        }
    }
}

// Covers both places a link can be: inside the tree, and as the very path given to remove_tree. In
// either case the link goes and the folder it leads to keeps its file.
TEST(RemoveTree, RemovesLinksNotWhatTheyPointTo) {
    const TempDir temp;
    test::write_file(temp / "kept" / "file", "must survive");
    test::write_file(temp / "tree" / "sub" / "file", "x");
    if (!test::try_create_directory_link(temp / "kept", temp / "tree" / "link") ||
        !test::try_create_directory_link(temp / "kept", temp / "top link")) {
        GTEST_SKIP() << "this system does not allow symbolic links here";
    }
    remove_tree(native_file_system(), temp / "tree");
    remove_tree(native_file_system(), temp / "top link");
    // The names themselves are looked at, without following them, so a link left behind would be
    // found even if its target were gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp / "tree")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp / "top link")));
    EXPECT_EQ(test::read_file(temp / "kept" / "file"), "must survive");
}

TEST(RemoveTree, RemovesReadOnlyFilesAndIgnoresMissingPaths) {
    const TempDir temp;
    test::write_file(temp / "tree" / "read-only", "x");
    // On Windows the read-only attribute keeps a file from being deleted, so the removal has to
    // deal with it first; on POSIX systems it is the folder's permissions that decide.
    fs::permissions(temp / "tree" / "read-only", fs::perms::owner_read);
    remove_tree(native_file_system(), temp / "tree");
    EXPECT_FALSE(fs::exists(temp / "tree"));
    EXPECT_NO_THROW(remove_tree(native_file_system(), temp / "never existed"));
}

}  // namespace
}  // namespace larkspan::store
