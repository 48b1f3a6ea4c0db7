// The newest backup is the one made last, whatever the local clock said when each was named:
// the list's order, restore --latest, prune, --if-older-than and made_at follow the moment
// each backup records, and the name only for a backup that records none.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "core/backup_age.h"
#include "store/backup/catalogue.h"
#include "store/backup/unique_bytes_cache.h"
#include "store/fs/native_file_system.h"
#include "store/text/path_text.h"
#include "support/fake_browser.h"
#include "support/fake_console.h"
#include "support/json_reader.h"
#include "support/made_backup.h"
#include "support/temp_dir.h"
#include "support/test_machine.h"
#include "support/time_zone.h"
#include "support/tree_contents.h"

namespace larkspan::cli {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using Names = std::vector<std::string>;

// New York: the clocks go from 02:00 EST to 03:00 EDT on 2026-03-08, and from 02:00 EDT
// back to 01:00 EST on 2026-11-01.
constexpr const char* new_york = "EST5EDT,M3.2.0,M11.1.0";

struct Made {
    const char* zone;  // the machine's time zone when it was made
    sys_seconds moment;
    bool recorded = true;  // false: made by a version that did not record the moment
};

struct Case {
    const char* what;
    std::vector<Made> backups;  // in the order they were made
    Names made_at;              // of each, in that order, as list --json says it
};

const sys_days fall_back = 2026y / 11 / 1;
const sys_days spring_forward = 2026y / 3 / 8;
const sys_days june = 2026y / 6 / 1;

const Case cases[] = {
#ifndef _WIN32
    // The Windows C runtime does not follow the clock-change rules of a zone given so.
    {"the hour that comes twice: 01:30 EDT, then 40 minutes later 01:10 EST",
     {{new_york, fall_back + 5h + 30min}, {new_york, fall_back + 6h + 10min}},
     {"2026-11-01T01:30:00-04:00", "2026-11-01T01:10:00-05:00"}},
    {"the hour skipped: 01:50 EST, then 20 minutes later 03:10 EDT",
     {{new_york, spring_forward + 6h + 50min}, {new_york, spring_forward + 7h + 10min}},
     {"2026-03-08T01:50:00-05:00", "2026-03-08T03:10:00-04:00"}},
    {"before it, a backup of an earlier version, read from its name (the first 01:30)",
     {{new_york, fall_back + 5h + 30min, false}, {new_york, fall_back + 6h + 10min}},
     {"2026-11-01T01:30:00-04:00", "2026-11-01T01:10:00-05:00"}},
#endif
    {"a time zone crossed westward: named 12:00, then an hour later 05:00",
     {{"XST-3", june + 9h}, {"YST5", june + 10h}},
     {"2026-06-01T04:00:00-05:00", "2026-06-01T05:00:00-05:00"}},
};

class BackupMomentTest : public ::testing::Test {
  protected:
    int run(std::vector<std::string> arguments) {
        console.out_text.clear();
        console.err_text.clear();
        arguments.push_back("--backup-root=" + store::utf8(root));
        return run_command_line(
            arguments, console, test::machine_of(places), test::maker_of(browser),
            [this](const BrowserKind&) { return std::make_unique<test::FakeScheduler>(scheduler); },
            store::native_file_system());
    }

    // Makes the backups of `c` in the order given, each of a profile of its own, and leaves
    // the machine in the zone of the last; returns their names in that order.
    Names make(const Case& c) {
        Names names;
        for (const Made& made : c.backups) {
            zone.reset();
            zone.emplace(made.zone);
            test::write_file(data / "Local State", "profile " + std::to_string(names.size()));
            if (made.recorded) {
                names.push_back(test::back_up_at(data, root, made.moment));
            } else {
                names.push_back(test::backup_name_at(made.moment));
                fs::create_directories(root);
                fs::copy(data, root / names.back(), fs::copy_options::recursive);
                test::write_first_version_manifest(root / names.back());
            }
        }
        return names;
    }

    // Makes the backups of `c` under `root`, then looks at them as each command does.
    void check(const Case& c) {
        const Names names = make(c);
        const std::string& last = names.back();

        ASSERT_EQ(run({"list", "--json"}), 0) << console.err_text;
        const auto list = test::parse_json(console.out_text);
        ASSERT_TRUE(list) << console.out_text;
        ASSERT_EQ(list->array().size(), names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            const auto& row = list->array()[names.size() - 1 - i];
            EXPECT_EQ(row["name"].string(), names[i]) << "newest first";
            EXPECT_EQ(row["made_at"].string(), c.made_at[i]) << names[i];
        }

        // Not due an hour after the one made last, half an hour since.
        const auto newest = store::newest_made_backup(store::native_file_system(), root, "Chrome");
        ASSERT_TRUE(newest);
        EXPECT_EQ(store::utf8(newest->name), last);
        EXPECT_FALSE(backup_due(newest->made_at, c.backups.back().moment + 30min, 1h));
        EXPECT_TRUE(backup_due(newest->made_at, c.backups.back().moment + 1h, 1h));

        EXPECT_EQ(run({"restore", "--latest", "--yes"}), 0) << console.err_text;
        EXPECT_EQ(test::read_file(data / "Local State"),
                  "profile " + std::to_string(names.size() - 1));

        ASSERT_EQ(run({"prune", "--keep-last", "1"}), 0) << console.err_text;
        auto left = test::names_in(root);
        std::erase(left, store::unique_bytes_file_name("Chrome").string());  // the figures kept
        EXPECT_EQ(left, Names{last});
    }

    test::TempDir temp;
    const fs::path data = temp / "Local" / "Google" / "Chrome" / "User Data";
    fs::path root;
    const Places places{data, temp / "Program" / "backup_location.txt",
                        temp / "Program" / "Chrome_Backups"};
    std::optional<test::ScopedTimeZone> zone;
    test::FakeConsole console;
    test::FakeBrowser browser;
    std::shared_ptr<test::FakeScheduler::State> scheduler =
        std::make_shared<test::FakeScheduler::State>();
};

TEST_F(BackupMomentTest, TheNewestIsTheOneMadeLast) {
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        root = temp / ("Backups " + std::to_string(++made));
        check(c);
    }
}

}  // namespace
}  // namespace larkspan::cli
