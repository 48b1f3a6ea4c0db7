#pragma once

#include <memory>

#include "qt/qt_window.h"
#include "support/window_driver.h"

namespace larkspan::test {

// A driver of the Qt window on the offscreen platform, worked through QTest.
std::unique_ptr<WindowDriver> make_qt_driver();

// The window a Qt driver made, for what only it does; while made.
LarkspanWindow& qt_window(WindowDriver& driver);

}  // namespace larkspan::test
