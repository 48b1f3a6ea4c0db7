// A browser the backup service ended is started again once the job is done with its data
// folder, as it ran and with its last session, whether the job succeeded or not; the
// system's browser does so with a stand-in for a portable browser's program.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/backup_service.h"
#include "core/shell.h"
#include "store/fs/native_file_system.h"
#include "support/fault_file_system.h"
#include "support/program_run.h"
#include "support/quiet_job.h"
#include "support/temp_dir.h"
#include "support/tree_contents.h"

namespace larkspan {
namespace {

namespace fs = std::filesystem;
using test::Call;

// Counts how often the browser was ended and started again.
class CountingBrowser final : public Browser {
  public:
    void end() override { ++ends; }
    bool running() override { return running_now; }
    void reopen() override { ++reopens; }
    int ends = 0;
    int reopens = 0;
    bool running_now = false;
};

class ReopenTest : public ::testing::Test {
  protected:
    ReopenTest() {
        test::write_file(data / "Local State", "{}");
        test::write_file(data / "Default" / "Bookmarks", "bookmarks");
    }

    Job job(bool reopen = true) { return Job{progress, stop, browser, reopen}; }

    test::TempDir temp;
    const fs::path data = temp / "User Data";
    const fs::path root = temp / "Backups";
    test::NoProgress progress;
    StopSwitch stop;
    CountingBrowser browser;
};

TEST_F(ReopenTest, TheBrowserAJobEndedIsStartedAgainWhateverTheJobsEnd) {
    struct Case {
        const char* what;
        test::Fault fault;
        bool reopen;
        bool succeeds;
        int reopens;
    };
    const Case cases[] = {
        {"a backup that succeeds", {}, true, true, 1},
        {"a backup that fails once the browser is ended",
         {.nth = 1, .kind = Call::flush_file_system},
         true,
         false,
         1},
        {"a backup asked not to", {}, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        browser = {};
        test::FaultFileSystem disk(store::native_file_system(), c.fault);
        const BackupService service = test::service_over(data, root, disk);
        bool succeeded = true;
        try {
            service.back_up(job(c.reopen));
        } catch (const std::exception&) {
            succeeded = false;
        }
        EXPECT_EQ(succeeded, c.succeeds);
        EXPECT_EQ(browser.ends, 1);
        EXPECT_EQ(browser.reopens, c.reopens);
    }
    // A restore likewise; one that fails before the browser is ended starts nothing.
    const BackupService service = test::service_over(data, root);
    const store::Backup made = service.latest();
    browser = {};
    service.restore(made, job());
    EXPECT_EQ(browser.ends, 1);
    EXPECT_EQ(browser.reopens, 1);
    browser = {};
    EXPECT_THROW(service.restore(service.backup_at(root / "Chrome_2000-01-01_00-00-00"), job()),
                 std::exception);
    EXPECT_EQ(browser.ends, 0);
    EXPECT_EQ(browser.reopens, 0) << "what was not ended is not started";
    // An automatic run ends nothing, so starts nothing.
    browser = {};
    BackupRequest automatic;
    automatic.if_browser_closed = true;
    service.run_backup(automatic, job());
    EXPECT_EQ(browser.ends + browser.reopens, 0);
}

bool wait_until(const std::function<bool()>& condition) {
    for (int i = 0; i < 1000 && !condition(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

std::vector<std::string> recorded(const fs::path& file, const std::string& key) {
    std::vector<std::string> values;
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key + " ", 0) == 0) {
            values.push_back(line.substr(key.size() + 1));
        }
    }
    return values;
}

#ifdef _WIN32
constexpr const char* vivaldi = "vivaldi.exe";
constexpr const char* standin = "browser_standin.exe";
#else
constexpr const char* vivaldi = "vivaldi-bin";
constexpr const char* standin = "browser_standin";
#endif

// A portable Vivaldi: its program in a folder of its own, its data folder given.
TEST(SystemBrowserReopen, StartsTheBrowserAgainAsItRanWithItsLastSessionOnce) {
    const test::TempDir temp;
    const fs::path program = temp / "Vivaldi" / vivaldi;
    fs::create_directories(program.parent_path());
    fs::copy_file(test::program_beside_tests(standin), program);
    const fs::path work = temp / "work";
    fs::create_directories(work);
    const fs::path record = temp / "record";
    FoundBrowser portable{
        find_browser("vivaldi"), InstallKind::native, {}, temp / "User Data", true};
    SystemBrowser browser(portable);
    test::ProgramCall call{
        program, {"--flag", "--note=two words", "file:///tab.html"}, {}, {}, work};
    call.environment = {{"BROWSER_STANDIN_RECORD", record.string()}, {"STANDIN_NOTE", "kept"}};
    // On Windows the browser started again has this process's environment.
    test::set_environment("BROWSER_STANDIN_RECORD", &record);
    {
        test::RunningProgram first(call);
        ASSERT_TRUE(wait_until([&] { return fs::exists(record); }));
        EXPECT_TRUE(browser.running());
        browser.end();
        EXPECT_FALSE(browser.running());
    }
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        fs::remove(record);
        browser.reopen();
        ASSERT_TRUE(wait_until([&] { return fs::exists(record); })) << "started again";
        const auto arguments = recorded(record, "arg");
        ASSERT_FALSE(arguments.empty());
        const std::string cwd = recorded(record, "cwd").at(0);
        std::error_code error;
        EXPECT_TRUE(fs::equivalent(fs::path(std::u8string(cwd.begin(), cwd.end())),
                                   program.parent_path(), error) ||
                    fs::equivalent(fs::path(std::u8string(cwd.begin(), cwd.end())), work, error));
#ifdef _WIN32
        EXPECT_EQ(std::vector<std::string>(arguments.begin() + 1, arguments.end()),
                  std::vector<std::string>{"--restore-last-session"});
#else
        EXPECT_EQ(arguments, (std::vector<std::string>{program.string(), "--restore-last-session",
                                                       "--flag", "--note=two words"}))
            << "its switches, the last session asked for once, the page left to it";
        EXPECT_TRUE(fs::equivalent(fs::path(cwd), work, error)) << "in its working folder";
        const auto environment = recorded(record, "env");
        EXPECT_NE(std::find(environment.begin(), environment.end(), "STANDIN_NOTE=kept"),
                  environment.end())
            << "with its environment";
#endif
        EXPECT_TRUE(browser.running());
        browser.end();  // as the next job ends it; it reopens with what it ran then
        EXPECT_FALSE(browser.running());
    }
    fs::remove(record);
    browser.reopen();
    ASSERT_TRUE(wait_until([&] { return fs::exists(record); }));
    fs::remove(record);
    browser.reopen();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(record)) << "nothing ended since it was started: nothing started";
    browser.end();
    EXPECT_FALSE(browser.running());
    test::set_environment("BROWSER_STANDIN_RECORD", nullptr);
}

}  // namespace
}  // namespace larkspan
