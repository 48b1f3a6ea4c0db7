#include "cli/progress_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "support/fake_console.h"

namespace larkspan::cli {
namespace {

using namespace std::chrono_literals;
using test::FakeConsole;
using Time = std::chrono::steady_clock::time_point;

// A clock the test moves by hand.
struct ManualClock {
    Time now{};
    ProgressDisplay::Clock reader() {
        return [this] { return now; };
    }
};

store::CopyProgress at(std::uintmax_t done, std::uintmax_t total, bool finished = false) {
    return {done, total, done * 1024, finished};
}

std::size_t count(const std::string& text, char c) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

TEST(ProgressDisplay, TheLineHoldsPercentageFilesBytesAndTime) {
    EXPECT_EQ(ProgressDisplay::line({9030, 20000, 241'696'768, false}, 12s),
              " 45%  9,030 of 20,000 files  230.5 MB  0:12");
    EXPECT_EQ(ProgressDisplay::line({20000, 20000, 0, true}, 3723s),
              "100%  20,000 of 20,000 files  0.0 B  1:02:03");
    EXPECT_EQ(ProgressDisplay::line({0, 0, 0, false}, 0s), "  0%  0 of 0 files  0.0 B  0:00");
}

TEST(ProgressDisplay, OnATerminalOneLineIsRedrawnAtMostTenTimesASecond) {
    FakeConsole console;
    console.terminal = true;
    ManualClock clock;
    ProgressDisplay display(console, google_chrome(), false, clock.reader());
    display.stage(Stage::backing_up);
    EXPECT_EQ(console.err_text, "Backing up...\n");
    console.err_text.clear();
    for (std::uintmax_t file = 1; file <= 1000; ++file) {
        clock.now += 1ms;  // a second in all
        display.copied(at(file, 1000));
    }
    display.copied(at(1000, 1000, true));
    EXPECT_LE(count(console.err_text, '\r'), 12u) << "the first, ten a second, the last";
    EXPECT_GE(count(console.err_text, '\r'), 10u);
    EXPECT_EQ(count(console.err_text, '\n'), 0u) << "the same line, redrawn";
    EXPECT_NE(console.err_text.rfind("100%  1,000 of 1,000 files"), std::string::npos)
        << "the end is always drawn";
    // Whatever comes next starts on a clean line.
    display.clear();
    EXPECT_EQ(console.err_text.back(), '\r');
    display.stage(Stage::restoring);
    EXPECT_EQ(console.err_text.substr(console.err_text.size() - 13), "Restoring...\n");
}

TEST(ProgressDisplay, RedirectedItWritesPlainLinesEachTenthOfTheCopy) {
    FakeConsole console;
    ManualClock clock;
    ProgressDisplay display(console, google_chrome(), false, clock.reader());
    display.stage(Stage::closing_browser);
    for (std::uintmax_t file = 1; file <= 200; ++file) {
        display.copied(at(file, 200));
    }
    display.copied(at(200, 200, true));
    EXPECT_EQ(count(console.err_text, '\r'), 0u);
    EXPECT_EQ(count(console.err_text, '\n'), 11u) << "the stage and ten tenths";
    EXPECT_EQ(console.err_text.substr(0, 47), "Closing Chrome...\nCopied 20 of 200 files...\nCop");
}

TEST(ProgressDisplay, QuietShowsNothing) {
    for (const bool terminal : {true, false}) {
        FakeConsole console;
        console.terminal = terminal;
        ProgressDisplay display(console, google_chrome(), true);
        display.stage(Stage::backing_up);
        display.copied(at(5, 10));
        display.copied(at(10, 10, true));
        display.clear();
        EXPECT_EQ(console.err_text, "");
    }
}

}  // namespace
}  // namespace larkspan::cli
