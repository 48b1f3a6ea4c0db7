// The window tests both windows pass: each test program instantiates them with its own
// window's driver (tests/qt/qt_driver.h, tests/win32/win32_driver.h).
#include <functional>
#include <string>
#include <vector>

#include "core/schedule_definition.h"
#include "core/schedule_file.h"
#include "look/button_looks.h"
#include "look/window_look.h"
#include "store/settings/run_log.h"
#include "store/text/path_text.h"
#include "support/browser_data.h"
#include "support/netscape_bookmarks.h"
#include "support/presenter_lookups.h"
#include "support/test_machine.h"
#include "support/window_fixture.h"

namespace larkspan::test {
namespace {

namespace fs = std::filesystem;
using Kind = FakeDialogs::Kind;

fs::path from_utf8(const std::string& text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

TEST_P(WindowSuite, ShowsTheDesignedWindow) {
    start();
    const unsigned dpi = window->dpi();
    EXPECT_EQ(window->title(), "Larkspan - Google Chrome");
    EXPECT_EQ(window->client_size(), (Extent{scaled(620, dpi), scaled(562, dpi)}));
    EXPECT_EQ(window->background(), "#f3f3f3");

    EXPECT_EQ(window->text(Part::heading), "Larkspan");
    EXPECT_EQ(window->face(Part::heading), (TextFace{true, 12}));
    EXPECT_EQ(window->text(Part::label), "Backup Folder:");
    EXPECT_TRUE(window->face(Part::label).bold);

    EXPECT_TRUE(window->field_read_only());
    EXPECT_EQ(window->text(Part::field), store::utf8(backup_root));
    EXPECT_EQ(window->progress_minimum(), 0);
    EXPECT_EQ(window->progress_maximum(), 100);
    EXPECT_EQ(window->progress(), 0);
    EXPECT_EQ(window->text(Part::status), "Ready.");
    EXPECT_EQ(window->face(Part::status).points, 8);
    EXPECT_EQ(window->text(Part::contents), "Select a backup to see what it holds.");
    EXPECT_EQ(window->face(Part::contents).points, 8);

    // The settings in a row of their own, at its right end, ticked; no choice of browser
    // with only one.
    EXPECT_FALSE(window->shown(Part::choice));
    EXPECT_FALSE(window->shown(Part::choice_label));
    EXPECT_EQ(window->setting_text(Setting::leave_out_caches), "Leave out caches");
    EXPECT_EQ(window->setting_text(Setting::reopen_browser), "Reopen the browser");
    EXPECT_TRUE(window->ticked(Setting::leave_out_caches));
    EXPECT_TRUE(window->ticked(Setting::reopen_browser));
    const Rect caches = window->box(Setting::leave_out_caches);
    const Rect reopen = window->box(Setting::reopen_browser);
    EXPECT_GT(reopen.x, caches.right());
    EXPECT_EQ(reopen.right(), window->client_size().width - scaled(10, dpi));

    // Top to bottom inside the margins; all but the buttons full width.
    const Rect stacked[] = {window->box(Part::heading),
                            window->box(Button::backup),
                            window->box(Button::delete_selected),
                            caches,
                            window->box(Part::label),
                            window->box(Part::field),
                            window->box(Part::progress),
                            window->box(Part::list),
                            window->box(Part::contents),
                            window->box(Part::status)};
    for (std::size_t i = 1; i < std::size(stacked); ++i) {
        EXPECT_GE(stacked[i].y, stacked[i - 1].bottom()) << i;
    }
    const int margin = scaled(10, dpi);
    for (const Part full : {Part::progress, Part::list, Part::status}) {
        EXPECT_EQ(window->box(full).x, margin);
        EXPECT_EQ(window->box(full).right(), window->client_size().width - margin);
    }
    EXPECT_EQ(window->box(Part::status).bottom(), window->client_size().height - margin);
    // The panel: its text from the left margin, its button at the right one, side by side.
    const Rect panel = window->box(Part::contents);
    const Rect exporting = window->box(Button::export_bookmarks);
    EXPECT_EQ(panel.x, margin);
    EXPECT_EQ(exporting.right(), window->client_size().width - margin);
    EXPECT_LT(panel.right(), exporting.x);
    EXPECT_EQ(exporting.y, panel.y);
    EXPECT_GE(panel.height, 3 * window->box(Part::status).height) << "three lines of text";
}

TEST_P(WindowSuite, TheChoiceOfBrowserAndTheSettingsReachTheCore) {
    const fs::path edge = temp / "Local" / "Microsoft" / "Edge" / "User Data";
    write_file(edge / "Local State", "{}");
    write_file(data_folder / "Local State", "{}");
    others = {found_at(*find_browser("edge"), edge)};
    settings_file = program_folder / "settings.txt";
    start();
    ASSERT_TRUE(window->shown(Part::choice));
    EXPECT_TRUE(window->shown(Part::choice_label));
    EXPECT_EQ(window->text(Part::choice_label), "Browser:");
    EXPECT_EQ(window->choices(), (std::vector<std::string>{"Google Chrome", "Microsoft Edge"}));
    EXPECT_EQ(window->chosen(), std::optional<std::size_t>(0));
    // At the left of the settings' row, above the backup folder.
    const Rect label = window->box(Part::choice_label);
    const Rect choice = window->box(Part::choice);
    EXPECT_EQ(label.x, scaled(10, window->dpi()));
    EXPECT_GT(choice.x, label.right() - 1);
    EXPECT_LT(choice.right(), window->box(Setting::leave_out_caches).x);
    EXPECT_GE(choice.y, window->box(Button::delete_selected).bottom());
    EXPECT_LE(choice.bottom(), window->box(Part::label).y);

    window->choose(1);
    EXPECT_EQ(window->title(), "Larkspan - Microsoft Edge");
    EXPECT_EQ(window->text(Part::field), store::utf8(program_folder / "Edge_Backups"));
    EXPECT_EQ(&window->core().browser(), find_browser("edge"));
    window->click(Setting::leave_out_caches);
    window->click(Setting::reopen_browser);
    EXPECT_FALSE(window->ticked(Setting::leave_out_caches));
    EXPECT_FALSE(window->core().settings().leave_out_caches);
    EXPECT_FALSE(window->core().settings().reopen_browser);
    EXPECT_EQ(read_file(settings_file), "browser=edge\nleave-out-caches=no\nreopen-browser=no\n");

    // Not while a job runs.
    shell.hold_browser();
    window->click(Button::backup);
    ASSERT_TRUE(window->wait_for([this] { return shell.browser_end_waiting(); }));
    window->pump();
    EXPECT_FALSE(window->enabled(Setting::leave_out_caches));
    EXPECT_FALSE(window->enabled(Setting::reopen_browser));
    shell.release_browser();
    ASSERT_TRUE(window->wait_for([this] { return !busy() && window->rows().size() == 1; }));
    EXPECT_TRUE(window->enabled(Setting::reopen_browser));
    EXPECT_EQ(shell.ended_ids(), std::vector<std::string>{"edge"});
    EXPECT_EQ(shell.browser_reopens, 0) << "left closed, as set";
}

TEST_P(WindowSuite, TheChoiceOfAutomaticBackupsReachesTheCore) {
    start();
    EXPECT_EQ(window->text(Part::automatic_label), "Automatic backups:");
    EXPECT_TRUE(window->face(Part::automatic_label).bold);
    EXPECT_EQ(window->automatic_choices(), (std::vector<std::string>{"Off", "Daily", "Weekly"}));
    EXPECT_EQ(window->automatic_chosen(), std::optional<std::size_t>(0));
    EXPECT_EQ(window->text(Part::automatic_state), "");
    // Its own row below the settings, the keep rules' line below it, both above the label.
    const unsigned dpi = window->dpi();
    const Rect label = window->box(Part::automatic_label);
    const Rect choice = window->box(Part::automatic_choice);
    const Rect state = window->box(Part::automatic_state);
    const Rect keep = window->box(Part::automatic_keep);
    EXPECT_EQ(label.x, scaled(10, dpi));
    EXPECT_GE(label.y, window->box(Setting::leave_out_caches).bottom());
    EXPECT_GT(choice.x, label.right() - 1);
    EXPECT_GT(state.x, choice.right() - 1);
    EXPECT_EQ(state.right(), window->client_size().width - scaled(10, dpi));
    EXPECT_GE(keep.y, std::max(choice.bottom(), state.bottom()));
    EXPECT_LE(keep.bottom(), window->box(Part::label).y);

    window->choose_automatic(2);
    ASSERT_TRUE(window->wait_for([this] { return !busy(); }));
    window->pump();
    EXPECT_TRUE(scheduler->installed);
    EXPECT_EQ(
        scheduler->arguments,
        automatic_run_arguments({ScheduleInterval::weekly, window_keep_rules}, google_chrome()));
    EXPECT_EQ(window->automatic_chosen(), std::optional<std::size_t>(2));
    EXPECT_EQ(window->text(Part::automatic_state), "Not yet");
    EXPECT_EQ(window->text(Part::automatic_keep), "Keeps 7 daily, 4 weekly, 12 monthly");
    EXPECT_FALSE(window->automatic_failing());

    // A refusal: said in a box, and the choice back to what stands.
    scheduler->removing = [] { throw ScheduleError("access denied"); };
    window->choose_automatic(0);
    ASSERT_TRUE(window->wait_for([this] { return !dialogs.of_kind(Kind::error).empty(); }));
    window->pump();
    EXPECT_EQ(window->automatic_chosen(), std::optional<std::size_t>(2));
    EXPECT_TRUE(window->automatic_enabled());
}

TEST_P(WindowSuite, FailingAutomaticBackupsAreShownInTheWarningColour) {
    save_schedule(store::native_file_system(), program_folder / "schedule.txt",
                  {{ScheduleInterval::daily, {}},
                   ScheduleVia::systemd,
                   std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now() -
                                                            std::chrono::hours(72))});
    store::append_run(store::native_file_system(), program_folder / "larkspan.log",
                      {std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now() -
                                                                std::chrono::hours(49)),
                       store::RunOutcome::failed,
                       "",
                       0,
                       {},
                       "the disk is full"});
    start();
    EXPECT_EQ(window->automatic_chosen(), std::optional<std::size_t>(1));
    EXPECT_EQ(window->text(Part::automatic_state), "Failing since 2 days: the disk is full");
    EXPECT_TRUE(window->automatic_failing());
}

TEST_P(WindowSuite, TheListIsOneSelectionInAFixedPitchFace) {
    fs::create_directories(backup_root / "Chrome_2025-01-01_00-00-00");
    fs::create_directories(backup_root / "Chrome_2025-01-02_00-00-00");
    start();
    EXPECT_TRUE(window->list_single_selection());
    EXPECT_GE(window->list_inner_height(), 10 * window->list_row_height())
        << "ten rows at the smallest size";
    EXPECT_TRUE(window->list_fixed_pitch());

    window->select_row(1);
    EXPECT_EQ(window->view().selected_row(), std::optional<std::size_t>(1));
    EXPECT_EQ(selected_path(window->core()), backup_root / "Chrome_2025-01-01_00-00-00");
    window->select_row(std::nullopt);
    EXPECT_EQ(window->view().selected_row(), std::nullopt);
}

TEST_P(WindowSuite, EachButtonInItsRowAndColour) {
    start();
    Rect previous;
    int previous_row = 0;
    for (const auto& design : BUTTONS) {
        SCOPED_TRACE(design.text);
        EXPECT_EQ(window->button_text(design.button), design.text);
        EXPECT_TRUE(window->button_face(design.button).bold);
        const Rect at = window->box(design.button);
        EXPECT_GE(at.width, window->button_text_width(design.button))
            << "never narrower than its text";
        // The button's own pixels, left of its text: its background colour.
        EXPECT_EQ(window->drawn_colour(design.button, 1, at.height / 2), design.background);
        if (design.row == previous_row) {
            EXPECT_EQ(at.y, previous.y);
            EXPECT_GT(at.x, previous.right());
        } else if (previous_row != 0) {
            EXPECT_GT(at.y, previous.bottom());
        }
        previous = at;
        previous_row = design.row;
    }
}

TEST_P(WindowSuite, EachButtonReachesItsCommand) {
    struct Case {
        Button button;
        std::function<bool()> reached;
    };
    const auto box = [this](Kind kind, const char* title) {
        return [this, kind, title] {
            return !dialogs.calls.empty() && dialogs.calls.back().kind == kind &&
                   dialogs.calls.back().title == title;
        };
    };
    const Case cases[] = {
        {Button::backup, box(Kind::error, "Chrome Not Found")},  // no data folder here
        {Button::restore_selected, box(Kind::warning, "No Selection")},
        {Button::restore_latest, box(Kind::warning, "No Backups")},
        {Button::delete_selected, box(Kind::warning, "No Selection")},
        {Button::open_backup,
         [this] { return shell.opened == std::vector<fs::path>{backup_root}; }},
        {Button::set_location, box(Kind::folder_picker, "Select Backup Location")},
        {Button::reset_location,
         [this] { return window->text(Part::status) == "Backup location reset to default."; }},
        {Button::export_bookmarks, box(Kind::warning, "No Selection")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.button));
        start();
        dialogs.calls.clear();
        dialogs.folders = {std::nullopt};
        shell.opened.clear();
        window->click(c.button);
        EXPECT_TRUE(window->wait_for(c.reached));
        window->destroy();
    }
}

TEST_P(WindowSuite, BackupThroughTheButtonListsTheNewBackup) {
    write_file(data_folder / "Local State", "{}");
    write_file(data_folder / "Default" / "Preferences", std::string(3000, 'x'));
    start();
    ASSERT_EQ(window->rows().size(), 0u);

    window->click(Button::backup);
    ASSERT_TRUE(window->wait_for([this] { return !busy() && window->rows().size() == 1; }));
    EXPECT_EQ(window->text(Part::status), "Backup complete");
    EXPECT_EQ(window->progress(), 100);
    const std::string row = window->rows()[0];
    EXPECT_EQ(row.rfind("Chrome_", 0), 0u) << row;
    EXPECT_EQ(row.substr(row.size() - 9), " [2.9 KB]") << row;
    const fs::path made = backup_root / from_utf8(row.substr(0, row.find(" [")));
    EXPECT_EQ(read_file(made / "Default" / "Preferences"), std::string(3000, 'x'));
    EXPECT_EQ(shell.browser_ends, 1);
    for (const auto& design : BUTTONS) {
        EXPECT_TRUE(window->enabled(design.button)) << design.text;
    }
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_P(WindowSuite, TheSelectedBackupSaysWhatItHoldsAndGivesItsBookmarks) {
    write_browser_data(data_folder,
                       {{"Default",
                         "Ada",
                         "ada@example.com",
                         {{"Bookmarks bar/Work", "Tracker", "https://example.com/tracker"}},
                         2},
                        {"Profile 1", "Work", "", {}, 0, true}},
                       "key");
    start();
    window->click(Button::backup);
    ASSERT_TRUE(window->wait_for([this] { return !busy() && window->rows().size() == 1; }));
    window->select_row(0);
    ASSERT_TRUE(window->wait_for([this] {
        return window->text(Part::contents).find("Ada") != std::string::npos;
    })) << window->text(Part::contents);
    EXPECT_EQ(window->text(Part::contents),
              "Chrome 156.0.8078.159, last closed by a crash. Passwords and cookies: will open "
              "here\n2 profiles: Ada (ada@example.com): 1 bookmark, 2 extensions; Work: 0 "
              "bookmarks, 0 extensions");

    // Whose bookmarks, then where: the file is the bookmarks as every browser imports them.
    const fs::path file = temp / "exported.html";
    dialogs.chosen = {0};
    dialogs.save_files = {file};
    window->click(Button::export_bookmarks);
    ASSERT_TRUE(window->wait_for([this] {
        return window->text(Part::status).rfind("Exported 1 bookmark to ", 0) == 0;
    })) << window->text(Part::status);
    EXPECT_EQ(dialogs.last_choices,
              (std::vector<std::string>{"Ada (ada@example.com) (Default)", "Work (Profile 1)"}));
    const auto entries = parse_netscape_bookmarks(read_file(file));
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 1u);
    ASSERT_EQ((*entries)[0].children.size(), 1u);
    EXPECT_EQ((*entries)[0].children[0].title, "Work");
    ASSERT_EQ((*entries)[0].children[0].children.size(), 1u);
    EXPECT_EQ((*entries)[0].children[0].children[0].href, "https://example.com/tracker");

    window->select_row(std::nullopt);
    ASSERT_TRUE(window->wait_for([this] {
        return window->text(Part::contents) == "Select a backup to see what it holds.";
    }));
}

TEST_P(WindowSuite, ButtonsGreyDuringAJobAndClosingAsksFirst) {
    write_file(data_folder / "Local State", "{}");
    start();
    shell.hold_browser();
    window->click(Button::backup);
    // The buttons grey before the job's checks are done; the close below must find it held.
    ASSERT_TRUE(window->wait_for([this] {
        return !window->enabled(Button::reset_location) && shell.browser_end_waiting();
    }));
    for (const auto& design : BUTTONS) {
        EXPECT_FALSE(window->enabled(design.button)) << design.text;
    }
    EXPECT_TRUE(window->list_enabled()) << "the selection can still change";
    window->click(Button::delete_selected);
    window->click(Button::set_location);
    window->pump();
    EXPECT_TRUE(dialogs.calls.empty()) << "a grey button does nothing";

    // Closing as the user does: asked, not yet closed, closed once the job has stopped.
    dialogs.answers = {false, true};
    window->close();
    EXPECT_TRUE(window->is_open()) << "the user said no";
    ASSERT_EQ(dialogs.of_kind(Kind::question).size(), 1u);
    EXPECT_EQ(dialogs.calls[0].title, "Quit");
    window->close();
    EXPECT_TRUE(window->is_open()) << "not before the job has ended";
    ASSERT_EQ(dialogs.of_kind(Kind::question).size(), 2u);
    EXPECT_EQ(dialogs.calls[1].title, "Quit");
    EXPECT_EQ(window->text(Part::status), "Stopping...");
    shell.release_browser();
    ASSERT_TRUE(window->wait_for([this] { return !window->is_open(); }));
    EXPECT_FALSE(busy());
    EXPECT_FALSE(fs::exists(backup_root) && !fs::is_empty(backup_root))
        << "the stopped backup was removed";
}

TEST_P(WindowSuite, ShowsWhatTheCoreSets) {
    start();
    window->core().set_status("Copied 1,250 of 2,000 files...");
    window->core().set_progress(150);  // more than all: the bar is full, no more
    ASSERT_TRUE(window->wait_for([this] { return window->progress() == 100; }));
    EXPECT_EQ(window->text(Part::status), "Copied 1,250 of 2,000 files...");
}

TEST_P(WindowSuite, ShowsTheBackupFolderAsItIsNamed) {
    const fs::path root = temp / fs::path(u8"Jos\u00e9") / "Chrome_Backups";
    write_file(program_folder / "backup_location.txt", store::utf8(root));
    start();
    EXPECT_EQ(window->text(Part::field), store::utf8(root));
}

TEST_P(WindowSuite, NeverSmallerThanTheMinimumAndExtraHeightGoesToTheList) {
    start();
    const Extent minimum = window->client_size();
    const Rect list = window->box(Part::list);
    const Rect progress = window->box(Part::progress);
    // Within the test desktop's height (768 under Wine), frame and title included.
    window->set_client_size({minimum.width + 100, minimum.height + 150});
    ASSERT_TRUE(
        window->wait_for([&] { return window->box(Part::list).height == list.height + 150; }));
    EXPECT_EQ(window->box(Part::list).width, list.width + 100);
    EXPECT_EQ(window->box(Part::field).width, window->box(Part::list).width) << "full width";
    EXPECT_EQ(window->box(Part::progress).y, progress.y);
    EXPECT_EQ(window->box(Part::status).bottom(), window->client_size().height - list.x);

    window->set_client_size({100, 100});
    ASSERT_TRUE(window->wait_for([&] { return window->box(Part::list) == list; }));
    EXPECT_EQ(window->client_size(), minimum) << "never smaller than the minimum";
}

TEST_P(WindowSuite, DoubleClickingARowOnlySelectsIt) {
    fs::create_directories(backup_root / "Chrome_2025-01-01_00-00-00");
    start();
    window->double_click_row(0);
    EXPECT_EQ(window->view().selected_row(), std::optional<std::size_t>(0));
    EXPECT_EQ(selected_path(window->core()), backup_root / "Chrome_2025-01-01_00-00-00");
    window->pump();
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(window->text(Part::status), "Ready.");
    EXPECT_FALSE(window->core().busy());
}

}  // namespace
}  // namespace larkspan::test
