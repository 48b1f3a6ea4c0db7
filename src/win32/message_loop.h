#pragma once

#include <windows.h>

namespace larkspan::win32 {

class LarkspanWindow;

// Hands one message on, through the dialog keys of `window` first: Tab and Shift+Tab move
// between its buttons and list, Space and Enter press the focused button.
void dispatch(MSG& message, HWND window);

// Runs the thread's message loop until `window` is closed (or WM_QUIT arrives); the exit
// code for the program.
int run_message_loop(const LarkspanWindow& window);

}  // namespace larkspan::win32
