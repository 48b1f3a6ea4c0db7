#include "core/keep_policy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace larkspan {
namespace {

using namespace std::chrono;

// A backup as a prune sees it: made when its name says (read as UTC, the policy's own
// rules needing no zone), as for a folder the program made; "*" after a name marks one
// that must stay (a restore reads from it), "!" one named so but without the program's
// manifest.
PolicyBackup backup(std::string name) {
    const bool in_use = name.ends_with('*');
    const bool no_manifest = name.ends_with('!');
    if (in_use || no_manifest) {
        name.pop_back();
    }
    PolicyBackup policy{name, std::nullopt, in_use};
    const auto stamp = store::parse_backup_stamp(name, "Chrome");
    if (no_manifest) {
        policy.stays_for = KeepReason::no_manifest;
    } else if (stamp) {
        const sys_days day = year{stamp->year} / stamp->month / stamp->day;
        policy.made = PolicyBackup::Made{
            day + hours{stamp->hour} + minutes{stamp->minute} + seconds{stamp->second}, *stamp};
    }
    return policy;
}

// Each backup as "NAME: reason, reason", or "NAME: remove".
std::vector<std::string> outcome(const std::vector<PolicyBackup>& backups, const KeepRules& rules) {
    const std::vector<KeepDecision> decisions = decide_keeps(backups, rules);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < backups.size(); ++i) {
        std::string line = backups[i].name + ":";
        for (const KeepReason reason : decisions[i].reasons) {
            line += " " + keep_reason_text(reason) + ",";
        }
        if (decisions[i].keep()) {
            line.pop_back();
        } else {
            line += " remove";
        }
        lines.push_back(line);
    }
    return lines;
}

struct Case {
    const char* what;
    KeepRules rules;
    std::vector<std::string> backups;   // in no particular order
    std::vector<std::string> expected;  // one line per backup, in the same order
};

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"no rule given: nothing is removed",
         {},
         {"Chrome_2025-03-10_18-00-00", "Chrome_2020-01-01_00-00-00"},
         {"Chrome_2025-03-10_18-00-00: newest backup, no keep rule given",
          "Chrome_2020-01-01_00-00-00: no keep rule given"}},
        {"daily counts only days that have a backup, the newest of a day wins",
         {.daily = 3},
         {"Chrome_2025-03-05_12-00-00", "Chrome_2025-03-10_09-00-00", "Chrome_2025-03-01_12-00-00",
          "Chrome_2025-03-10_18-00-00", "Chrome_2025-03-08_23-59-59", "Chrome_2025-03-08_00-00-00"},
         {"Chrome_2025-03-05_12-00-00: daily", "Chrome_2025-03-10_09-00-00: remove",
          "Chrome_2025-03-01_12-00-00: remove", "Chrome_2025-03-10_18-00-00: daily, newest backup",
          "Chrome_2025-03-08_23-59-59: daily", "Chrome_2025-03-08_00-00-00: remove"}},
        {"last keeps the newest N whatever their days",
         {.last = 2},
         {"Chrome_2025-03-10_09-00-00", "Chrome_2025-03-10_18-00-00", "Chrome_2025-03-10_09-00-01"},
         {"Chrome_2025-03-10_09-00-00: remove", "Chrome_2025-03-10_18-00-00: last, newest backup",
          "Chrome_2025-03-10_09-00-01: last"}},
        {"weeks are ISO weeks: Monday to Sunday, across the year's end",
         {.weekly = 3},
         // 2021-01-04 is the Monday of 2021-W01; 2021-01-03 (Sunday) and 2020-12-31
         // belong to 2020-W53, 2020-12-27 (Sunday) to 2020-W52.
         {"Chrome_2020-12-31_10-00-00", "Chrome_2021-01-03_10-00-00", "Chrome_2021-01-04_10-00-00",
          "Chrome_2020-12-27_10-00-00", "Chrome_2020-12-21_10-00-00"},
         {"Chrome_2020-12-31_10-00-00: remove", "Chrome_2021-01-03_10-00-00: weekly",
          "Chrome_2021-01-04_10-00-00: weekly, newest backup", "Chrome_2020-12-27_10-00-00: weekly",
          "Chrome_2020-12-21_10-00-00: remove"}},
        {"an ISO week's year is that of its Thursday",
         {.weekly = 2},
         // 2024-12-30 (Monday) opens 2025-W01, with 2025-01-02; 2024-12-29 is in 2024-W52.
         {"Chrome_2024-12-29_10-00-00", "Chrome_2024-12-30_10-00-00", "Chrome_2025-01-02_10-00-00"},
         {"Chrome_2024-12-29_10-00-00: weekly", "Chrome_2024-12-30_10-00-00: remove",
          "Chrome_2025-01-02_10-00-00: weekly, newest backup"}},
        {"months and years, each rule on its own; a backup kept by several says so",
         {.monthly = 2, .yearly = 3},
         {"Chrome_2024-12-01_10-00-00", "Chrome_2023-06-15_10-00-00", "Chrome_2024-12-20_10-00-00",
          "Chrome_2024-01-10_10-00-00", "Chrome_2024-11-30_10-00-00", "Chrome_2021-02-01_10-00-00",
          "Chrome_2021-12-31_23-59-59", "Chrome_2019-05-05_10-00-00"},
         {"Chrome_2024-12-01_10-00-00: remove", "Chrome_2023-06-15_10-00-00: yearly",
          "Chrome_2024-12-20_10-00-00: monthly, yearly, newest backup",
          "Chrome_2024-01-10_10-00-00: remove", "Chrome_2024-11-30_10-00-00: monthly",
          "Chrome_2021-02-01_10-00-00: remove", "Chrome_2021-12-31_23-59-59: yearly",
          "Chrome_2019-05-05_10-00-00: remove"}},
        {"folders the program did not make are never removed nor counted",
         {.last = 1},
         {"Chrome_2025-03-01_10-00-00", "my copy", "Chrome_2025-02-30_10-00-00",
          "Chrome_2099-01-01_10-00-00 (2)", "Chrome_2025-02-01_10-00-00",
          "Chrome_2025-03-09_10-00-00!"},
         {"Chrome_2025-03-01_10-00-00: last, newest backup", "my copy: not made by the program",
          "Chrome_2025-02-30_10-00-00: not made by the program",
          "Chrome_2099-01-01_10-00-00 (2): not made by the program",
          "Chrome_2025-02-01_10-00-00: remove",
          "Chrome_2025-03-09_10-00-00: no manifest: not made by the program"}},
        {"one that must stay stays, and still counts for the rules",
         {.daily = 1},
         {"Chrome_2025-03-02_10-00-00", "Chrome_2025-01-01_10-00-00*",
          "Chrome_2025-03-01_10-00-00"},
         {"Chrome_2025-03-02_10-00-00: daily, newest backup", "Chrome_2025-01-01_10-00-00: in use",
          "Chrome_2025-03-01_10-00-00: remove"}},
        {"only hand-made folders",
         {.last = 1},
         {"my copy", "old"},
         {"my copy: not made by the program", "old: not made by the program"}},
        {"a rule larger than the backups keeps them all",
         {.daily = 30},
         {"Chrome_2025-03-02_10-00-00", "Chrome_2025-03-01_10-00-00"},
         {"Chrome_2025-03-02_10-00-00: daily, newest backup", "Chrome_2025-03-01_10-00-00: daily"}},
    };
    return all;
}

std::vector<PolicyBackup> backups_of(const std::vector<std::string>& names) {
    std::vector<PolicyBackup> backups;
    std::transform(names.begin(), names.end(), std::back_inserter(backups), backup);
    return backups;
}

TEST(KeepPolicy, KeepsWhatAnyRuleKeepsAndNeverWhatTheProgramDidNotMake) {
    EXPECT_TRUE(decide_keeps({}, {.last = 3}).empty());
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(outcome(backups_of(c.backups), c.rules), c.expected);
    }
}

// Backups are ordered by the moment each was made, and the rules count the local days of
// those moments: neither the local times' order nor the days in UTC.
TEST(KeepPolicy, OrdersByTheMomentAndCountsItsLocalDays) {
    const sys_days night = 2026y / 11 / 1;
    // New York: 01:30 EDT, then, the clocks gone back, 01:10 EST, forty minutes later.
    const std::vector<PolicyBackup> fall_back = {
        {"Chrome_2026-11-01_01-30-00",
         PolicyBackup::Made{night + 5h + 30min, {2026, 11, 1, 1, 30, 0}}},
        {"Chrome_2026-11-01_01-10-00",
         PolicyBackup::Made{night + 6h + 10min, {2026, 11, 1, 1, 10, 0}}},
    };
    EXPECT_EQ(outcome(fall_back, {.last = 1}),
              (std::vector<std::string>{"Chrome_2026-11-01_01-30-00: remove",
                                        "Chrome_2026-11-01_01-10-00: last, newest backup"}));
    // Two days in New York, one in UTC.
    const sys_days march = 2026y / 3 / 1;
    const std::vector<PolicyBackup> evenings = {
        {"Chrome_2026-02-28_21-00-00", PolicyBackup::Made{march + 2h, {2026, 2, 28, 21, 0, 0}}},
        {"Chrome_2026-03-01_05-00-00", PolicyBackup::Made{march + 10h, {2026, 3, 1, 5, 0, 0}}},
    };
    EXPECT_EQ(outcome(evenings, {.daily = 2}),
              (std::vector<std::string>{"Chrome_2026-02-28_21-00-00: daily",
                                        "Chrome_2026-03-01_05-00-00: daily, newest backup"}));
}

// A prune cut off after some of its removals runs again on what is left: it must remove
// exactly the rest of what it meant to, and keep the rest for the same reasons.
TEST(KeepPolicy, APruneCutOffDecidesTheSameOnItsNextRun) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        const std::vector<PolicyBackup> all = backups_of(c.backups);
        const std::vector<KeepDecision> first = decide_keeps(all, c.rules);
        std::vector<std::size_t> removals;
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (!first[i].keep()) {
                removals.push_back(i);
            }
        }
        for (std::size_t done = 0; done <= removals.size(); ++done) {
            std::vector<PolicyBackup> left;
            std::vector<KeepDecision> expected;
            for (std::size_t i = 0; i < all.size(); ++i) {
                const auto at = std::find(removals.begin(), removals.end(), i);
                if (at == removals.end() || at - removals.begin() >= static_cast<long>(done)) {
                    left.push_back(all[i]);
                    expected.push_back(first[i]);
                }
            }
            const std::vector<KeepDecision> again = decide_keeps(left, c.rules);
            for (std::size_t i = 0; i < left.size(); ++i) {
                EXPECT_EQ(again[i].reasons, expected[i].reasons) << left[i].name;
            }
        }
    }
}

}  // namespace
}  // namespace larkspan
