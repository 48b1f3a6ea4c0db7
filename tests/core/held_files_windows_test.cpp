// Files held for a moment by another program, as a virus scanner, the search indexer or a
// sync client holds files just written on Windows: the jobs wait for them a while, then
// fail naming what was held, and lose nothing.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "store/fs/native_file_system.h"
#include "store/fs/retrying_file_system.h"
#include "support/core_fixture.h"
#include "support/stepping_clock.h"
#include "support/sweep_trees.h"
#include "support/tree_contents.h"

namespace larkspan::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Kind = FakeDialogs::Kind;
using Tree = std::map<std::string, std::string>;

// Another program holding `file` open without delete sharing for `seconds` (hold_file,
// beside this test program); ended at once when dropped.
class HeldByAnotherProgram {
  public:
    // `ready` must not exist beforehand: hold_file creates it with CREATE_NEW and gives up if it
    // is there, and the wait below would take an old one for the signal.
    HeldByAnotherProgram(const fs::path& file, int seconds, const fs::path& ready) {
        wchar_t self[MAX_PATH];
        const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
        const fs::path program =
            fs::path(std::wstring(self, length)).parent_path() / "hold_file.exe";
        // The quotes keep a path with spaces a single argument, as hold_file insists on exactly
        // three. The string is not const because CreateProcessW may write into the buffer it is
        // given.
        std::wstring command_line = L"\"" + program.wstring() + L"\" \"" + file.wstring() + L"\" " +
                                    std::to_wstring(seconds) + L" \"" + ready.wstring() + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0,
                            nullptr, nullptr, &startup, &process)) {
            ADD_FAILURE() << "cannot start " << program;
            // process_ stays null, so holds() answers false and the destructor has nothing to end.
            return;
        }
        CloseHandle(process.hThread);
        process_ = process.hProcess;
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        // The wait ends when `ready` appears, when the helper has exited early or after 20
        // seconds. hold_file opens the file before it makes `ready`, so seeing `ready` means the
        // file is held.
        while (!fs::exists(ready) && holds() && std::chrono::steady_clock::now() < deadline) {
            Sleep(5);
        }
        EXPECT_TRUE(fs::exists(ready)) << "the other program never held " << file;
    }

    ~HeldByAnotherProgram() {
        if (process_ != nullptr) {
            TerminateProcess(process_, 1);
            // TerminateProcess returns before the process is gone. Waiting makes sure its handle
            // on the file is closed before the test goes on to use or remove the folder.
            WaitForSingleObject(process_, INFINITE);
            CloseHandle(process_);
        }
    }

    // A copy would end the same process and close the same handle a second time.
    HeldByAnotherProgram(const HeldByAnotherProgram&) = delete;
    HeldByAnotherProgram& operator=(const HeldByAnotherProgram&) = delete;

    // Whether it still runs, and so holds the file.
    bool holds() const {
        // A wait of zero milliseconds is a poll: WAIT_TIMEOUT means the process has not ended.
        return process_ != nullptr && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
    }

  private:
    HANDLE process_ = nullptr;
};

std::error_code system_error(DWORD code) {
    return {static_cast<int>(code), std::system_category()};
}

class HeldFilesTest : public CoreTest {
  protected:
    void SetUp() override {
        make_profile();
        write_file(backup_root / kept / "Local State", "kept");
        write_file(backup_root / newest / "Local State", "from the backup");
        write_file(backup_root / newest / "Default" / "Cookies", "read by a scanner");
    }

    // Deletes the newest backup, as the user does, and waits for the job to end.
    void delete_newest() {
        // Starts the app itself, so a test has to set real_disk and before_call before calling
        // this. A failed ASSERT leaves just this function, hence the ASSERT_NO_FATAL_FAILURE
        // around the calls.
        start();
        select_row(0);
        dialogs.answers.push_back(true);
        click(Button::delete_selected);
        ASSERT_TRUE(wait_idle());
        settle();
    }

    // Both dates lie before that of any backup made during a test, so a new one sorts after them
    // and `newest` is row 0 until then.
    const std::string kept = "Chrome_2000-01-01_00-00-00";
    const std::string newest = "Chrome_2001-01-01_00-00-00";
    // Must stay below `newest`, since members are initialised in the order they are declared.
    const fs::path held_file = backup_root / newest / "Default" / "Cookies";
};

TEST_F(HeldFilesTest, ADeletionWaitsForAFileHeldForAMoment) {
    // One second of real time, well within the 10 seconds a deletion waits, so the job is expected
    // to succeed.
    const HeldByAnotherProgram scanner(held_file, 1, temp / "ready");
    auto held_when_removed = std::make_shared<std::atomic<int>>(-1);
    before_call = [&scanner, held_when_removed](const CallRecord& call) {
        if (call.kind == Call::remove && call.path.filename() == "Cookies") {
            // -1 means no removal seen yet. The exchange succeeds just from -1, so the first
            // attempt is recorded and later tries, made once the file is free, cannot overwrite
            // it.
            int unknown = -1;
            held_when_removed->compare_exchange_strong(unknown, scanner.holds() ? 1 : 0);
        }
    };
    ASSERT_NO_FATAL_FAILURE(delete_newest());
    EXPECT_EQ(view.status, "Backup deleted");
    EXPECT_TRUE(dialogs.of_kind(Kind::error).empty());
    EXPECT_EQ(*held_when_removed, 1) << "the file was still held when its removal began";
    EXPECT_EQ(names_in(backup_root), std::vector<std::string>{kept}) << "nothing of it left";
}

TEST_F(HeldFilesTest, ADeletionHeldUpLongerFailsNamingTheFileAndLosesNothing) {
    // Held for 30 s; the retry's clock runs through its 10 s at once.
    const HeldByAnotherProgram scanner(held_file, 30, temp / "ready");
    SteppingClock clock;
    // The retry sits directly on the native calls and takes its time from the stepping clock, so
    // the full wait costs no real seconds.
    store::RetryingFileSystem waiting(store::native_calls(), clock);
    real_disk = &waiting;
    ASSERT_NO_FATAL_FAILURE(delete_newest());
    // Rules out that the helper had let go by itself, in which case the failure would have had
    // another cause.
    ASSERT_TRUE(scanner.holds()) << "still held when the job gave up";
    EXPECT_EQ(view.status, "Delete failed");
    const auto errors = dialogs.of_kind(Kind::error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].title, "Delete Failed");
    // The path is built with fs::path so that it has the separator the message uses on this
    // system.
    for (const std::string& said :
         {(fs::path("Default") / "Cookies").string(), std::string("out of the list"),
          std::string("held it for over 10 seconds"),
          std::string("removed with the next backup")}) {
        EXPECT_NE(errors[0].text.find(said), std::string::npos) << said << "\n" << errors[0].text;
    }
    EXPECT_GE(clock.waited(), 10s);
    EXPECT_EQ(rows(), std::vector<std::string>{kept + " [4.0 B]"}) << "out of the list at once";
    EXPECT_EQ(read_file(backup_root / kept / "Local State"), "kept");
    EXPECT_EQ(read_file(data_folder / "Default" / "Cookies"), std::string(3000, 'c'));
}

TEST_F(HeldFilesTest, WhatIsLeftOfAHeldDeletionGoesWithTheNextBackup) {
    {
        const HeldByAnotherProgram scanner(held_file, 30, temp / "ready");
        SteppingClock clock;
        store::RetryingFileSystem waiting(store::native_calls(), clock);
        real_disk = &waiting;
        ASSERT_NO_FATAL_FAILURE(delete_newest());
        ASSERT_EQ(view.status, "Delete failed");
        // The app must be stopped and real_disk pointed elsewhere before the block ends, because
        // `waiting` and `clock` are destroyed there. The holder goes too, which frees the file for
        // the backup below.
        stop();
        real_disk = &store::native_file_system();
    }
    start();
    click(Button::backup);
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(view.status, "Backup complete");
    const auto names = names_in(backup_root);
    ASSERT_EQ(names.size(), 2u) << "the kept backup and the new one, nothing else";
    EXPECT_EQ(names[0], kept);
}

TEST_F(HeldFilesTest, RenamesWaitForTheHolderAndFailSayingSoAfterTheWholeWait) {
    const fs::path restoring = data_folder.native() + fs::path(".larkspan-restoring").native();
    const fs::path restored = data_folder.native() + fs::path(".larkspan-restored").native();
    // The unfinished backup carries a name made up during the job, so it is recognised by its
    // folder and prefix instead of by an exact path.
    const auto unfinished = [this](const fs::path& path) {
        return path.parent_path() == backup_root &&
               path.filename().string().rfind(".larkspan-unfinished-", 0) == 0;
    };
    // The path is captured by value, so the predicate stays usable after the argument is gone.
    const auto is = [](fs::path wanted) {
        return [wanted](const fs::path& path) { return path == wanted; };
    };
    struct Case {
        const char* what;
        Button button;
        std::function<bool(const fs::path&)> renamed;  // the folder whose rename is blocked
        DWORD error;
        bool held_up_longer;  // than the whole wait; otherwise three tries
        const char* status;
    };
    // The first four cases block one backup rename and the three renames of a restore for a
    // moment; the last four block the same ones for good. Access denied, sharing violation and
    // lock violation each have to count as a held folder.
    const Case cases[] = {
        {"a backup taking its name", Button::backup, unfinished, ERROR_ACCESS_DENIED, false,
         "Backup complete"},
        {"a restore's copy taking its complete name", Button::restore_latest, is(restoring),
         ERROR_SHARING_VIOLATION, false, "Restore complete"},
        {"a restore setting the data folder aside", Button::restore_latest, is(data_folder),
         ERROR_ACCESS_DENIED, false, "Restore complete"},
        {"a restore putting the copy in its place", Button::restore_latest, is(restored),
         ERROR_LOCK_VIOLATION, false, "Restore complete"},
        {"a backup held up longer", Button::backup, unfinished, ERROR_ACCESS_DENIED, true,
         "Backup failed"},
        {"a restore's copy held up longer", Button::restore_latest, is(restoring),
         ERROR_ACCESS_DENIED, true, "Restore failed"},
        {"a data folder held up longer", Button::restore_latest, is(data_folder),
         ERROR_ACCESS_DENIED, true, "Restore failed"},
        {"a copy held up longer in its place", Button::restore_latest, is(restored),
         ERROR_SHARING_VIOLATION, true, "Restore failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case, because a restore that completed in an earlier one has
        // replaced the data folder.
        const Tree backups_before = exact_tree(backup_root);
        const Tree data_before = exact_tree(data_folder);
        SteppingClock clock;
        // Placed below the retry, so that every new try reaches it. With `times` at 3 the first
        // three renames fail and the fourth goes through, which matches the three pauses expected
        // below; with `onwards` none succeeds.
        FaultFileSystem holder(store::native_calls(), {.nth = 1,
                                                       .kind = Call::rename,
                                                       .on = c.renamed,
                                                       .error = system_error(c.error),
                                                       .times = 3,
                                                       .onwards = c.held_up_longer});
        store::RetryingFileSystem waiting(holder, clock);
        real_disk = &waiting;
        dialogs.calls.clear();
        start();
        click(c.button);
        ASSERT_TRUE(wait_idle());
        settle();
        EXPECT_EQ(view.status, c.status);
        // Without this, a predicate that matched no rename would let the short cases pass
        // untested.
        ASSERT_TRUE(holder.hit()) << "the rename was blocked";
        const auto errors = dialogs.of_kind(Kind::error);
        if (c.held_up_longer) {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].text.find(holder.hit()->path.string()), std::string::npos)
                << "names the folder held: " << errors[0].text;
            EXPECT_NE(errors[0].text.find("held it for over 10 seconds"), std::string::npos)
                << errors[0].text;
            EXPECT_GE(clock.waited(), 10s);
            // In the last case the data folder has already been set aside when the rename fails,
            // so finding it unchanged means it was put back.
            EXPECT_EQ(exact_tree(data_folder), data_before) << "the data folder as it was";
            EXPECT_EQ(exact_tree(backup_root), backups_before) << "no backup, nor a part of one";
            EXPECT_EQ(names_in(data_folder.parent_path()), std::vector<std::string>{"User Data"})
                << "nothing left beside the data folder";
        } else {
            EXPECT_TRUE(errors.empty());
            EXPECT_EQ(clock.pauses(), 3u);
            EXPECT_LT(clock.waited(), 1s);
        }
        // Stopped before the end of the round, where the file systems and the clock the app runs
        // on are destroyed.
        stop();
        // As it was, for the next case.
        for (const auto& name : names_in(backup_root)) {
            // A backup made in this round would otherwise be the latest one, and the next restore
            // would take it instead of `newest`.
            if (name != kept && name != newest) {
                test::clear(backup_root / name);  // read-only, as backups are
            }
        }
    }
    // The pointer still refers to a file system that went with the last round of the loop.
    real_disk = &store::native_file_system();
}

}  // namespace
}  // namespace larkspan::test
