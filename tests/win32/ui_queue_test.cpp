#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "win32/win32_ui_queue.h"

namespace larkspan::win32 {
namespace {

constexpr UINT run_message = WM_APP + 7;

LRESULT CALLBACK run_queue_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == run_message) {
        reinterpret_cast<Win32UiQueue*>(GetWindowLongPtrW(window, GWLP_USERDATA))->run_one();
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// A message-only window whose procedure runs the queue's operations, as the main window's
// does.
HWND make_queue_window() {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = run_queue_procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"LarkspanQueueTest";
    RegisterClassExW(&window_class);
    return CreateWindowExW(0, L"LarkspanQueueTest", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

void dispatch_waiting() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&message);
    }
}

// Dispatches this thread's messages until `condition` holds (true) or ten seconds pass.
bool pump_until(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        dispatch_waiting();
    }
    return true;
}

class UiQueueTest : public ::testing::Test {
  protected:
    UiQueueTest() : window(make_queue_window()), queue(window, run_message) {
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&queue));
    }
    ~UiQueueTest() override {
        queue.close();
        DestroyWindow(window);
    }

    const HWND window;
    Win32UiQueue queue;
    const DWORD ui_thread = GetCurrentThreadId();
};

TEST_F(UiQueueTest, RunsEveryOperationOnTheUiThreadInOrder) {
    ASSERT_NE(window, nullptr);
    std::vector<int> ran;
    bool all_on_ui_thread = true;
    const auto operation = [&](int n) {
        return [&, n] {
            all_on_ui_thread = all_on_ui_thread && GetCurrentThreadId() == ui_thread;
            ran.push_back(n);
        };
    };
    queue.post(operation(0));  // from the UI thread itself: runs once back in the loop
    EXPECT_TRUE(ran.empty());
    std::thread worker([&] {
        for (int n = 1; n <= 2000; ++n) {
            queue.post(operation(n));
        }
    });
    worker.join();
    ASSERT_TRUE(pump_until([&] { return ran.size() == 2001; }));
    EXPECT_TRUE(all_on_ui_thread);
    for (int n = 0; n <= 2000; ++n) {
        ASSERT_EQ(ran[static_cast<std::size_t>(n)], n);
    }
}

TEST_F(UiQueueTest, GoesOnWhileAModalBoxRunsItsOwnLoop) {
    const wchar_t* title = L"Larkspan queue test box";
    const auto close_box = [title] {
        const HWND box = FindWindowW(L"#32770", title);
        if (box != nullptr) {
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
        return box != nullptr;
    };
    std::vector<std::string> events;
    std::atomic<bool> finished{false};
    queue.post([&] {
        MessageBoxW(nullptr, L"Closed by the next operation.", title, MB_OK);
        events.push_back("box closed");
        finished = true;
    });
    queue.post([&] { events.push_back(close_box() ? "closed the box" : "found no box"); });
    // Should the queue stall under the box, the box is closed from here after a while,
    // and the order of the events tells.
    std::thread rescue([&] {
        for (int tries = 0; tries < 1000 && !finished; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        close_box();
    });
    const bool done = pump_until([&] { return events.size() == 2; });
    finished = true;
    rescue.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(events, (std::vector<std::string>{"closed the box", "box closed"}));
}

TEST_F(UiQueueTest, DropsWhatIsStillQueuedWhenClosed) {
    int ran = 0;
    queue.post([&] { ++ran; });
    queue.close();
    queue.post([&] { ++ran; });
    dispatch_waiting();  // the first post's message was waiting already
    EXPECT_EQ(ran, 0);
}

}  // namespace
}  // namespace larkspan::win32
