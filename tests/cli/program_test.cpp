// The real program, run as a person or a script runs it: a command, its output, its exit
// code. No display is set, as over SSH.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/browser_processes.h"
#include "support/json_reader.h"
#include "support/program_run.h"
#include "support/sweep_trees.h"
#include "support/temp_dir.h"
#include "support/tree_contents.h"

namespace larkspan::test {
namespace {

namespace fs = std::filesystem;

class ProgramTest : public ::testing::Test {
  protected:
    ProgramTest() {
#ifndef LARKSPAN_PROGRAM
        GTEST_SKIP() << "the program is not built here";
#endif
        write_file(data / "Local State", "state");
        write_file(data / "Default" / "Bookmarks", "bookmarks");
    }

    ProgramCall call(std::vector<std::string> arguments, std::string input = {}) const {
        ProgramCall made;
#ifdef LARKSPAN_PROGRAM
        made.program = program_beside_tests(LARKSPAN_PROGRAM);
#endif
        made.arguments = std::move(arguments);
        made.arguments.push_back("--backup-root=" + store_path(root));
        made.input = std::move(input);
        made.environment = {
            {"LOCALAPPDATA", store_path(temp / "Local")},
            {"XDG_CONFIG_HOME", store_path(temp / "config")},
            {"XDG_DATA_HOME", store_path(temp / "share")},
            {"XDG_STATE_HOME", store_path(temp / "state")},
            {"DISPLAY", std::nullopt},
            {"WAYLAND_DISPLAY", std::nullopt},
            {"QT_QPA_PLATFORM", std::nullopt},
        };
        return made;
    }

    static std::string store_path(const fs::path& path) {
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    }

    TempDir temp;
    const fs::path data = temp / "Local" / "Google" / "Chrome" / "User Data";
    const fs::path root = temp / "Backups";
};

TEST_F(ProgramTest, EveryCommandWithItsOutputAndExitCode) {
    const ProgramEnd version = run_program(call({"--version"}));
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out.rfind("larkspan ", 0), 0u) << version.out;

    const ProgramEnd backup = run_program(call({"backup"}));
    ASSERT_EQ(backup.exit_code, 0) << backup.err;
    const auto names = names_in(root);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(backup.out, names[0] + "\n");
    EXPECT_NE(backup.err.find("Backup complete"), std::string::npos) << backup.err;

    const ProgramEnd list = run_program(call({"list", "--json"}));
    ASSERT_EQ(list.exit_code, 0) << list.err;
    const auto parsed = parse_json(list.out);
    ASSERT_TRUE(parsed) << list.out;
    ASSERT_EQ(parsed->array().size(), 1u);
    const auto& row = parsed->array()[0];
    EXPECT_EQ(row["name"].string(), names[0]);
    EXPECT_EQ(row["size_bytes"].number(), 14);
    EXPECT_EQ(row["files"].number(), 2);
    EXPECT_EQ(row["made_at"].string().substr(0, 8), names[0].substr(7, 8)) << "the stamp's date";

    write_file(data / "Local State", "changed since");
    const ProgramEnd refused = run_program(call({"restore", names[0]}));
    EXPECT_EQ(refused.exit_code, 2) << "no terminal, no --yes";
    EXPECT_NE(refused.err.find("Add --yes"), std::string::npos) << refused.err;
    EXPECT_EQ(read_file(data / "Local State"), "changed since");

    const ProgramEnd restored = run_program(call({"restore", "--latest", "--yes"}));
    ASSERT_EQ(restored.exit_code, 0) << restored.err;
    EXPECT_EQ(read_file(data / "Local State"), "state");

    EXPECT_EQ(run_program(call({"delete", names[0]}, "y\n")).exit_code, 2)
        << "an answer piped in is no person's: only --yes goes ahead";
    const ProgramEnd deleted = run_program(call({"delete", "--yes", names[0]}));
    ASSERT_EQ(deleted.exit_code, 0) << deleted.err;
    EXPECT_TRUE(names_in(root).empty());

    const ProgramEnd wrong = run_program(call({"lsit"}));
    EXPECT_EQ(wrong.exit_code, 2);
    EXPECT_EQ(wrong.out, "");
    EXPECT_NE(wrong.err.find("unknown command 'lsit'"), std::string::npos) << wrong.err;
}

#ifndef _WIN32
// `command` run by bash with the program as "$0" and its arguments as "$@".
ProgramCall in_shell(ProgramCall call, const std::string& command) {
    std::vector<std::string> arguments{"-c", command, call.program.string()};
    arguments.insert(arguments.end(), call.arguments.begin(), call.arguments.end());
    call.arguments = std::move(arguments);
    call.program = "/bin/bash";
    return call;
}

TEST_F(ProgramTest, ResultsThatCannotBeWrittenFailTheCommandAndNeverEndIt) {
    ASSERT_EQ(run_program(call({"backup"})).exit_code, 0);
    const struct {
        const char* what;
        const char* command;
        std::errc error;
    } cases[] = {
        {"a disk that is full", R"(exec "$0" "$@" > /dev/full)", std::errc::no_space_on_device},
        // The reader is gone before the program starts: it waits on the fifo until then.
        {"a pipe whose reader has gone",
         R"(d=$(mktemp -d) && mkfifo "$d/f" || exit 99
            { read -r _ < "$d/f"; "$0" "$@"; } | { exec 0<&-; echo > "$d/f"; }
            code=${PIPESTATUS[0]}; rm -r "$d"; exit $code)",
         std::errc::broken_pipe},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramEnd end = run_program(in_shell(call({"list", "--json"}), c.command));
        EXPECT_EQ(end.exit_code, 1);
        EXPECT_NE(end.err.find("larkspan: the results could not be written: " +
                               std::make_error_code(c.error).message()),
                  std::string::npos)
            << end.err;
    }
}

// Named pipes where the log and the settings belong: opened without waiting, named, left
// as they are, and never a reason for a job or its end to wait. (Each run is bounded: one
// that waits is killed, and says so.)
TEST_F(ProgramTest, ANamedPipeForTheLogOrASettingNeverHoldsUpARun) {
    const fs::path log = temp / "state" / "larkspan" / "larkspan.log";
    const fs::path location = temp / "config" / "larkspan" / "backup_location.txt";
    const fs::path schedule = temp / "config" / "larkspan" / "schedule.txt";
    for (const fs::path& pipe : {log, location, schedule}) {
        fs::create_directories(pipe.parent_path());
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    }
    const auto still_a_pipe = [](const fs::path& path) {
        return fs::symlink_status(path).type() == fs::file_type::fifo;
    };
    for (const char* when : {"due", "not due"}) {
        SCOPED_TRACE(when);
        const ProgramEnd end =
            run_program(call({"backup", "--scheduled", "--if-older-than", "1d", "--quiet"}));
        EXPECT_FALSE(end.timed_out);
        EXPECT_EQ(end.exit_code, 0) << end.err;
        EXPECT_NE(end.err.find("Could not write the log of automatic runs: " + store_path(log) +
                               " is not a regular file"),
                  std::string::npos)
            << end.err;
        EXPECT_EQ(names_in(root).size(), 1u);
        EXPECT_TRUE(still_a_pipe(log));
    }
    // The saved location and the schedule are read where no --backup-root is given.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"list"}, {"schedule"}}) {
        SCOPED_TRACE(arguments[0]);
        ProgramCall plain = call(arguments);
        plain.arguments.pop_back();
        const ProgramEnd end = run_program(plain);
        EXPECT_FALSE(end.timed_out);
        EXPECT_EQ(end.exit_code, 0) << end.err;
        EXPECT_NE(end.err.find("It is no file: a folder, a named pipe or a device stands there."),
                  std::string::npos)
            << end.err;
    }
    EXPECT_TRUE(still_a_pipe(location));
    EXPECT_TRUE(still_a_pipe(schedule));
}

TEST_F(ProgramTest, ADataFolderWhosePlaceIsNotKnownIsNeitherReadNorFilled) {
    ASSERT_EQ(run_program(call({"backup"})).exit_code, 0);
    const fs::path working = temp / "working folder";
    fs::create_directories(working);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"backup"}, {"restore", "--latest", "--yes"}}) {
        SCOPED_TRACE(arguments[0]);
        ProgramCall unplaced = in_shell(call(arguments), R"(cd "$1" && shift && exec "$0" "$@")");
        unplaced.arguments.insert(unplaced.arguments.begin() + 3, store_path(working));
        // No variable that says where the data folder is, as in a cleared environment.
        for (const char* name : {"LOCALAPPDATA", "HOME", "XDG_CONFIG_HOME", "CHROME_CONFIG_HOME"}) {
            unplaced.environment[name] = std::nullopt;
        }
        const ProgramEnd end = run_program(unplaced);
        EXPECT_EQ(end.exit_code, 1);
        EXPECT_NE(end.err.find("The place of the Chrome User Data folder is not known"),
                  std::string::npos)
            << end.err;
        EXPECT_TRUE(fs::is_empty(working)) << "nothing made below the working folder";
        EXPECT_EQ(names_in(root).size(), 1u);
    }
}

TEST_F(ProgramTest, StandardStreamsClosedAtTheStartLeaveTheJobAlone) {
    fs::create_directories(root);
    const struct {
        const char* shell;
        int exit_code;  // 1 where the new backup's name, its result, went nowhere
    } cases[] = {
        {R"(exec "$0" "$@" 2>&-)", 0},        {R"(exec "$0" "$@" <&- 2>&-)", 0},
        {R"(exec "$0" "$@" >&- 2>&-)", 1},    {R"(exec "$0" "$@" <&- >&- 2>&-)", 1},
        {R"(exec "$0" "$@" 1</dev/null)", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shell);
        const auto before = names_in(root);
        const ProgramEnd end = run_program(in_shell(call({"backup"}), c.shell));
        EXPECT_EQ(end.exit_code, c.exit_code) << "no message taken for a stop asked for";
        EXPECT_EQ(names_in(root).size(), before.size() + 1) << "the backup is made and kept";
        EXPECT_EQ(names_in(data.parent_path()), std::vector<std::string>{"User Data"})
            << "nothing written beside the data folder";
    }
    // A result nobody can read is no result: a list into a closed output fails, and says so.
    const ProgramEnd list = run_program(in_shell(call({"list"}), R"(exec "$0" "$@" >&-)"));
    EXPECT_EQ(list.exit_code, 1);
    EXPECT_NE(list.err.find("larkspan: the results could not be written: standard output was "
                            "closed"),
              std::string::npos)
        << list.err;
}
#endif

TEST_F(ProgramTest, WithTheBrowserOpenAnAutomaticBackupTakesNoneAndEndsNothing) {
    // A process of this user that runs Chrome's program from a folder of its own, as a
    // portable Chrome does: the browser of a data folder given on the command line.
#ifdef _WIN32
    const fs::path standin = program_beside_tests("chrome.exe");
#else
    const fs::path standin = program_beside_tests("chrome");
#endif
    const platform::BrowserIdentity chrome{{standin.filename().string()},
                                           [](const platform::ProcessImage&) { return true; }};
    RunningProgram running(ProgramCall{standin, {}, {}, {}});
    for (int i = 0; i < 500 && !platform::browser_running(chrome); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(platform::browser_running(chrome));
    const ProgramEnd end = run_program(call({"backup", "--if-browser-closed", "--browser", "chrome",
                                             "--data-folder", store_path(data)}));
    EXPECT_EQ(end.exit_code, 3) << end.err;
    EXPECT_NE(end.err.find("the browser is open"), std::string::npos) << end.err;
    EXPECT_FALSE(fs::exists(root)) << "no backup, not even a folder for one";
    EXPECT_TRUE(platform::browser_running(chrome)) << "nothing was ended";
}

// Two programs at once, a backup and a restore of the same data folder: the backup never
// reads a data folder that the restore is replacing, and the restore never replaces one
// the backup reads. Whichever comes second waits for the first, and says so.
TEST_F(ProgramTest, ABackupAndARestoreInTwoProgramsWaitForEachOther) {
    // Enough files that the first is surely still copying when the second starts.
#ifdef _WIN32
    constexpr int many = 3000;
#else
    constexpr int many = 20000;
#endif
    const fs::path backup = root / "Chrome_2025-01-01_00-00-00";
    struct Case {
        const char* what;
        bool restore_first;
    };
    for (const Case c : {Case{"a backup while a restore copies", true},
                         Case{"a restore while a backup copies", false}}) {
        SCOPED_TRACE(c.what);
        test::clear(root);  // its backups are read-only
        fs::remove_all(data);
        // The first one has the many files to copy, the second few.
        const fs::path large = c.restore_first ? backup : data;
        const fs::path small = c.restore_first ? data : backup;
        for (int i = 0; i < many; ++i) {
            write_file(large / "Cache" / std::to_string(i % 20) / std::to_string(i), "large");
        }
        // Of different sizes: written in the same instant, files of one size would pass
        // for unchanged and be linked from the backup to restore.
        write_file(large / "Local State", "large state");
        write_file(small / "Local State", "small");
        write_file(small / "Default" / "Bookmarks", "small");
        const auto old_data = files_below(data);
        const auto restored = files_below(backup);

        const ProgramCall restore_call = call({"restore", backup.filename().string(), "--yes"});
        const ProgramCall backup_call = call({"backup"});
        RunningProgram first(c.restore_first ? restore_call : backup_call);
        // Its copy has begun, with its claim on the data folder held.
        ASSERT_TRUE(first.wait_for_err(c.restore_first ? "Restoring..." : "Backing up...",
                                       std::chrono::seconds(60)));
        RunningProgram second(c.restore_first ? backup_call : restore_call);
        EXPECT_TRUE(second.wait_for_err(
            c.restore_first ? "Waiting for the restore in another program to finish..."
                            : "Waiting for the backup in another program to finish...",
            std::chrono::seconds(60)));
        const ProgramEnd first_end = first.wait();
        const ProgramEnd second_end = second.wait();
        const ProgramEnd& backup_end = c.restore_first ? second_end : first_end;
        ASSERT_EQ(first_end.exit_code, 0) << first_end.err;
        ASSERT_EQ(second_end.exit_code, 0) << second_end.err;
        EXPECT_EQ(files_below(data), restored) << "the restore is done";
        const std::string made = backup_end.out.substr(0, backup_end.out.find('\n'));
        ASSERT_FALSE(made.empty());
        // The backup is the data folder before the restore or after it, whole, never a mix:
        // after it when it waited for the restore, before it when the restore waited.
        EXPECT_EQ(test::backup_files(root / made), c.restore_first ? restored : old_data);
    }
}

#ifndef _WIN32
TEST_F(ProgramTest, ASecondNameForTheDataFolderCannotPassItOffAsABackup) {
    // The browser's folder bind-mounted elsewhere, and that place given as the backup
    // folder: "User Data" there is the live data folder under another name. Done in a
    // mount namespace of its own, so nothing outlives the test.
    const fs::path mirror = temp / "mirror";
    fs::create_directories(mirror);
    const auto in_mirror = [&](const std::vector<std::string>& command) {
        ProgramCall made = call({});
        made.arguments = {"-m",
                          "--propagation",
                          "private",
                          "sh",
                          "-c",
                          "mount --bind \"$1\" \"$2\" || exit 99; shift 2; exec \"$@\"",
                          "sh",
                          store_path(data.parent_path()),
                          store_path(mirror)};
        made.arguments.insert(made.arguments.end(), command.begin(), command.end());
        made.program = "/usr/bin/unshare";
        return run_program(made);
    };
    const ProgramEnd probe = in_mirror({"/bin/true"});
    if (probe.exit_code != 0) {
        GTEST_SKIP() << "no bind mount can be made here (it takes root): " << probe.err;
    }
    const std::string program = store_path(call({}).program);
    const ProgramEnd listed = in_mirror({program, "list", "--backup-root", store_path(mirror)});
    EXPECT_EQ(listed.exit_code, 1) << listed.out;
    EXPECT_NE(listed.err.find("Backups cannot be kept inside the Chrome User Data folder"),
              std::string::npos)
        << listed.err;
    const ProgramEnd deleted =
        in_mirror({program, "delete", "User Data", "--yes", "--backup-root", store_path(mirror)});
    EXPECT_EQ(deleted.exit_code, 1) << deleted.err;
    EXPECT_EQ(read_file(data / "Default" / "Bookmarks"), "bookmarks") << "the live data is there";
    const ProgramEnd backed_up = in_mirror(
        {program, "backup", "--backup-root", store_path(mirror / "User Data" / "Backups")});
    EXPECT_EQ(backed_up.exit_code, 1) << backed_up.err;
    EXPECT_FALSE(fs::exists(data / "Backups"));
}

TEST_F(ProgramTest, CtrlCInTheMiddleOfABackupLeavesNoBackup) {
    // Enough files that the copy is surely still running when the signal comes.
    for (int i = 0; i < 20000; ++i) {
        write_file(data / "Cache" / std::to_string(i % 20) / std::to_string(i), "cached");
    }
    RunningProgram backup(call({"backup"}));
    // The first tenth of the copy is done.
    ASSERT_TRUE(backup.wait_for_err(" of 20,002 files...", std::chrono::seconds(60)));
    backup.interrupt();
    const ProgramEnd end = backup.wait();
    EXPECT_EQ(end.exit_code, 130) << end.err;
    EXPECT_EQ(end.out, "");
    EXPECT_NE(end.err.find("Backup stopped"), std::string::npos) << end.err;
    EXPECT_TRUE(names_in(root).empty()) << "nothing half made, listed or not";
}
#endif

}  // namespace
}  // namespace larkspan::test
