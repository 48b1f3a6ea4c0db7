#include "core/backup_age.h"

#include <gtest/gtest.h>

#include <string>

namespace larkspan {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

TEST(BackupAge, DueWhenOlderThanTheIntervalOrUnknown) {
    const system_clock::time_point made = sys_days{2025y / 3 / 1};
    struct Case {
        const char* what;
        std::optional<system_clock::time_point> newest;
        system_clock::time_point now;
        bool due;
    };
    const Case cases[] = {
        {"no backup yet", std::nullopt, made, true},
        {"just as old as the interval", made, made + 20h, true},
        {"a second younger", made, made + 20h - 1s, false},
        {"much older", made, made + 24h * 400, true},
        {"made this very second", made, made, false},
        {"a little in the future: a clock set back", made, made - 1h, false},
        {"far in the future: a wrong clock must not stop backups", made, made - 3h, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(backup_due(c.newest, c.now, 20h), c.due) << c.what;
    }
    EXPECT_EQ(backup_age(made, made + 20h + 30min), seconds{20h + 30min});
}

}  // namespace
}  // namespace larkspan
