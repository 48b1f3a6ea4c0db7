#include "win32/message_loop.h"

#include "win32/win32_window.h"

namespace larkspan::win32 {

void dispatch(MSG& message, HWND window) {
    if (window == nullptr || !IsDialogMessageW(window, &message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

int run_message_loop(const LarkspanWindow& window) {
    MSG message{};
    while (window.is_open()) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            return static_cast<int>(message.wParam);
        }
        if (got == -1) {
            return 1;
        }
        dispatch(message, window.handle());
    }
    return 0;
}

}  // namespace larkspan::win32
