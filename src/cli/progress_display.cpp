#include "cli/progress_display.h"

#include "core/texts.h"

namespace larkspan::cli {

namespace {

// Ten redraws a second are as many as an eye follows, and few enough to cost nothing.
constexpr std::chrono::milliseconds redraw_interval{100};

std::string two_digits(long long value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

std::string clock_text(std::chrono::steady_clock::duration elapsed) {
    const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    const long long hours = seconds / 3600;
    const long long minutes = seconds / 60 % 60;
    return (hours > 0 ? std::to_string(hours) + ":" + two_digits(minutes)
                      : std::to_string(minutes)) +
           ":" + two_digits(seconds % 60);
}

// Display width of UTF-8 text, one column per character: the line holds no wide ones.
std::size_t width_of(const std::string& text) {
    std::size_t width = 0;
    for (const char c : text) {
        width += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return width;
}

}  // namespace

ProgressDisplay::ProgressDisplay(Console& console, const BrowserKind& browser, bool quiet,
                                 Clock clock)
    : console_(console),
      browser_(browser),
      quiet_(quiet),
      terminal_(console.err_is_terminal()),
      clock_(std::move(clock)),
      started_(clock_()) {}

std::string ProgressDisplay::line(const store::CopyProgress& progress,
                                  std::chrono::steady_clock::duration elapsed) {
    const std::string percent = std::to_string(text::percent(progress)) + "%";
    return std::string(percent.size() < 4 ? 4 - percent.size() : 0, ' ') + percent + "  " +
           text::group_thousands(progress.files_done) + " of " +
           text::group_thousands(progress.files_total) + " files  " +
           text::format_size(progress.bytes_done) + "  " + clock_text(elapsed);
}

void ProgressDisplay::clear() {
    if (drawn_width_ > 0) {
        console_.err("\r" + std::string(drawn_width_, ' ') + "\r");
        drawn_width_ = 0;
    }
}

void ProgressDisplay::stage(Stage stage) {
    if (quiet_) {
        return;
    }
    clear();
    checking_ = stage == Stage::checking || stage == Stage::checking_newest;
    if (stage != Stage::checking) {  // verify announces its check, naming the backup
        console_.err(text::stage(stage, browser_) + "\n");
    }
}

void ProgressDisplay::copied(const store::CopyProgress& progress) {
    if (quiet_) {
        return;
    }
    const auto now = clock_();
    if (!terminal_) {
        const int tenth = text::percent(progress) / 10;
        if (tenth > last_tenth_ && !progress.finished) {
            last_tenth_ = tenth;
            console_.err((checking_ ? text::checked : text::copied)(progress.files_done,
                                                                    progress.files_total) +
                         "\n");
        }
        return;
    }
    if (!progress.finished && drawn_width_ > 0 && now - last_drawn_ < redraw_interval) {
        return;
    }
    last_drawn_ = now;
    const std::string text = line(progress, now - started_);
    const std::size_t width = width_of(text);
    // Spaces over what a longer line before left on screen.
    console_.err("\r" + text + std::string(drawn_width_ > width ? drawn_width_ - width : 0, ' '));
    drawn_width_ = std::max(width, drawn_width_);
}

}  // namespace larkspan::cli
