// The window's choice of automatic backups: how they stand, shown from the schedule and the
// log of runs; Off, Daily and Weekly through the scheduler as the command line uses it; a
// change the system refuses said in a box, the choice back to what stands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/schedule_definition.h"
#include "core/schedule_file.h"
#include "core/scheduler.h"
#include "store/settings/run_log.h"
#include "support/core_fixture.h"

namespace larkspan::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using std::chrono::system_clock;
using Kind = FakeDialogs::Kind;

constexpr std::size_t off = 0;
constexpr std::size_t daily = 1;
constexpr std::size_t weekly = 2;

class WindowAutomaticTest : public CoreTest {
  protected:
    WindowAutomaticTest() { make_profile(); }

    // Automatic backups as `larkspan schedule` leaves them: registered and remembered.
    void turned_on(ScheduleInterval interval, KeepRules keep = {}) {
        scheduler->installed = true;
        save_schedule(store::native_file_system(), schedule_file,
                      {{interval, keep},
                       ScheduleVia::systemd,
                       std::chrono::floor<std::chrono::seconds>(system_clock::now() - 72h)});
    }
    void ran(std::chrono::hours ago, store::RunOutcome outcome, std::string message = {}) {
        store::append_run(store::native_file_system(), run_log,
                          {std::chrono::floor<std::chrono::seconds>(system_clock::now() - ago),
                           outcome,
                           "",
                           0,
                           {},
                           std::move(message)});
    }
    void choose(std::size_t index) {
        app->choose_automatic(index);
        ASSERT_TRUE(wait_idle());
    }
};

TEST_F(WindowAutomaticTest, TheRowShowsHowTheyStand) {
    start();
    EXPECT_EQ(view.automatic.choices, (std::vector<std::string>{"Off", "Daily", "Weekly"}));
    EXPECT_EQ(view.automatic.chosen, off);
    EXPECT_EQ(view.automatic.state, "");
    EXPECT_EQ(view.automatic.keep, "");
    stop();

    turned_on(ScheduleInterval::weekly, KeepRules{0, 7, 4, 12});
    start();
    EXPECT_EQ(view.automatic.chosen, weekly);
    EXPECT_EQ(view.automatic.state, "Not yet");
    EXPECT_EQ(view.automatic.keep, "Keeps 7 daily, 4 weekly, 12 monthly");
    stop();

    ran(3h, store::RunOutcome::backed_up);
    start();
    EXPECT_EQ(view.automatic.state, "Last automatic backup 3 hours ago");
    EXPECT_FALSE(view.automatic.failing);
    stop();

    ran(50h, store::RunOutcome::backed_up);  // older lines come first in the log
    ran(2h, store::RunOutcome::failed, "the disk is full");
    start();
    EXPECT_EQ(view.automatic.state, "Failing since 2 hours: the disk is full");
    EXPECT_TRUE(view.automatic.failing);
}

TEST_F(WindowAutomaticTest, DailyWeeklyAndOffScheduleAsTheCommandLineDoes) {
    start();
    choose(daily);
    EXPECT_TRUE(scheduler->installed);
    // `larkspan schedule daily --keep-daily 7 --keep-weekly 4 --keep-monthly 12`: a first
    // schedule gets the window's keep rules.
    const KeepRules first{.daily = 7, .weekly = 4, .monthly = 12};
    EXPECT_EQ(scheduler->arguments,
              automatic_run_arguments({ScheduleInterval::daily, first}, google_chrome()));
    const auto remembered = parse_schedule_file(read_file(schedule_file));
    ASSERT_TRUE(remembered);
    EXPECT_EQ(remembered->settings, (ScheduleSettings{ScheduleInterval::daily, first}));
    EXPECT_EQ(view.automatic.chosen, daily);
    EXPECT_EQ(view.automatic.state, "Not yet");
    EXPECT_EQ(view.automatic.keep, "Keeps 7 daily, 4 weekly, 12 monthly");
    EXPECT_EQ(view.status, "Ready.");

    choose(weekly);
    EXPECT_EQ(scheduler->arguments,
              automatic_run_arguments({ScheduleInterval::weekly, first}, google_chrome()));
    EXPECT_EQ(view.automatic.chosen, weekly);

    choose(off);
    EXPECT_FALSE(scheduler->installed);
    EXPECT_FALSE(fs::exists(schedule_file));
    EXPECT_EQ(view.automatic.chosen, off);
    EXPECT_EQ(view.automatic.keep, "");
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(WindowAutomaticTest, TheKeepRulesTheScheduleStandsWithStay) {
    // Set on the command line: a change of interval in the window keeps them.
    const KeepRules own{.last = 3, .free = 1024};
    turned_on(ScheduleInterval::daily, own);
    start();
    choose(weekly);
    EXPECT_EQ(scheduler->arguments,
              automatic_run_arguments({ScheduleInterval::weekly, own}, google_chrome()));
    EXPECT_EQ(view.automatic.keep, "Keeps the last 3, 1.0 KB free");
}

TEST_F(WindowAutomaticTest, HourlyIsShownButNeverChosenHere) {
    turned_on(ScheduleInterval::hourly);
    start();
    EXPECT_EQ(view.automatic.choices,
              (std::vector<std::string>{"Off", "Daily", "Weekly", "Hourly"}));
    EXPECT_EQ(view.automatic.chosen, 3u);
    app->choose_automatic(3);
    EXPECT_FALSE(app->busy());
    EXPECT_TRUE(scheduler->arguments.empty()) << "nothing asked of the system";
    stop();

    // Nor is it turned on from another interval, where the entry is not even shown.
    turned_on(ScheduleInterval::daily);
    start();
    app->choose_automatic(3);
    ASSERT_TRUE(wait_idle());
    EXPECT_TRUE(scheduler->arguments.empty()) << "nothing asked of the system";
    EXPECT_EQ(parse_schedule_file(read_file(schedule_file))->settings.interval,
              ScheduleInterval::daily);
}

TEST_F(WindowAutomaticTest, ARefusalIsSaidAndTheChoiceGoesBack) {
    turned_on(ScheduleInterval::daily);
    scheduler->removing = [] { throw ScheduleError("systemctl: access denied"); };
    start();
    choose(off);
    auto errors = wait_errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].kind, Kind::error);
    EXPECT_NE(errors[0].text.find("Could not change the automatic backups."), std::string::npos);
    EXPECT_NE(errors[0].text.find("access denied"), std::string::npos) << errors[0].text;
    EXPECT_EQ(view.automatic.chosen, daily) << "what stands";
    stop();

    // Turned on, but it cannot be remembered: put back as it was.
    fs::remove(schedule_file);
    scheduler->installed = false;
    scheduler->removing = nullptr;
    fs::create_directories(schedule_file);
    dialogs.calls.clear();
    start();
    choose(weekly);
    errors = wait_errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(view.automatic.chosen, off);
    EXPECT_FALSE(scheduler->installed);
    EXPECT_TRUE(view.all_enabled(true));
}

TEST_F(WindowAutomaticTest, NotWhileAJobRuns) {
    start();
    shell.hold_browser();
    click(Button::backup);
    ASSERT_TRUE(wait_busy());
    app->choose_automatic(daily);
    EXPECT_FALSE(scheduler->installed);
    shell.release_browser();
    ASSERT_TRUE(wait_idle());
}

}  // namespace
}  // namespace larkspan::test
