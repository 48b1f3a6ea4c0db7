#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "cli/console.h"
#include "core/backup_service.h"

namespace larkspan::cli {

// An operation's progress on the error stream. On a terminal: one line, redrawn in place
// at most ten times a second, with the percentage, the files, the bytes and the time so
// far; each stage on a line of its own. Elsewhere (a file, a pipe): plain lines, each
// stage and every tenth of the copy. Nothing at all when quiet.
class ProgressDisplay final : public ProgressSink {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // Names `browser` where a stage does ("Closing Chrome...").
    ProgressDisplay(Console& console, const BrowserKind& browser, bool quiet,
                    Clock clock = std::chrono::steady_clock::now);

    void stage(Stage stage) override;
    void copied(const store::CopyProgress& progress) override;
    // Clears the redrawn line, so what is printed next starts on a clean line.
    void clear();

    // The redrawn line: "  45%  9,030 of 20,000 files  230.5 MB  0:12".
    static std::string line(const store::CopyProgress& progress,
                            std::chrono::steady_clock::duration elapsed);

  private:
    Console& console_;
    const BrowserKind& browser_;
    const bool quiet_;
    const bool terminal_;
    const Clock clock_;
    const std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point last_drawn_{};
    std::size_t drawn_width_ = 0;  // of the line on screen now, 0 when there is none
    int last_tenth_ = 0;
    bool checking_ = false;  // the files counted are checked, not copied
};

}  // namespace larkspan::cli
