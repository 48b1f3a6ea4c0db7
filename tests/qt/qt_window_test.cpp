// The Qt window: the shared window tests with its driver, and what only it does.
#include <gtest/gtest.h>

#include <QSize>
#include <string>

#include "qt/qt_driver.h"
#include "support/window_fixture.h"

namespace larkspan::test {
namespace {

// Named after the window, not after the driver's address, so the tests' names stay the same.
INSTANTIATE_TEST_SUITE_P(Qt, WindowSuite, ::testing::Values(&make_qt_driver),
                         [](const auto&) { return std::string("Window"); });

class QtWindowTest : public WindowFixture {
  protected:
    QtWindowTest() : WindowFixture(make_qt_driver()) {}
    LarkspanWindow& qt() { return qt_window(*window); }
};

TEST_F(QtWindowTest, TheDesignedSizeIsAlsoTheSmallest) {
    start();
    EXPECT_EQ(qt().minimumSize(), QSize(620, 562));
}

}  // namespace
}  // namespace larkspan::test
