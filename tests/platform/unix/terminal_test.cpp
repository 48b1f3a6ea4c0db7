// Reading an answer from standard input, which the test puts a pipe in place of.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string_view>
#include <thread>

#include "platform/terminal.h"

namespace larkspan::platform {
namespace {

// Standard input replaced by a pipe while it lives; `write` types into it.
class TypedInput {
  public:
    TypedInput() : saved_(dup(STDIN_FILENO)) {
        int ends[2] = {-1, -1};
        EXPECT_EQ(pipe(ends), 0);
        dup2(ends[0], STDIN_FILENO);
        close(ends[0]);
        typing_ = ends[1];
    }
    ~TypedInput() {
        close(typing_);
        dup2(saved_, STDIN_FILENO);
        close(saved_);
    }
    TypedInput(const TypedInput&) = delete;
    TypedInput& operator=(const TypedInput&) = delete;

    void write(std::string_view text) const {
        EXPECT_EQ(::write(typing_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void end() {
        close(typing_);
        typing_ = -1;
    }

  private:
    int saved_;
    int typing_ = -1;
};

TEST(ReadLine, TakesOneLineAtATimeAndNothingAtTheEnd) {
    TypedInput input;
    input.write("y\r\nno\npartial");
    EXPECT_EQ(read_line(), "y");
    EXPECT_EQ(read_line(), "no");
    input.end();
    EXPECT_EQ(read_line(), "partial");
    EXPECT_EQ(read_line(), std::nullopt);
}

TEST(ReadLine, AStopEndsTheWaitWithNoAnswer) {
    TypedInput input;
    std::stop_source stop;
    std::jthread ctrl_c([&stop, &input] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        stop.request_stop();
        // Where the stop went unseen, this ends the wait, as the wrong answer.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        input.write("y\n");
    });
    EXPECT_EQ(read_line(stop.get_token()), std::nullopt);
    ctrl_c.join();
    EXPECT_EQ(read_line(stop.get_token()), std::nullopt)
        << "typed after the stop: no answer to a question nobody waits on any more";
}

}  // namespace
}  // namespace larkspan::platform
