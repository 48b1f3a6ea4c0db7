#pragma once

// Windows only: how the notifier's own window is known while it shows a notification, so a
// test can find it and send it what the notification area sends on a click.
#include <windows.h>

namespace larkspan::platform {

// The class of the hidden window that owns the notification-area icon.
inline constexpr const wchar_t* notification_window_class = L"LarkspanNotification";
// What the notification area sends that window: the event in the low word of lParam
// (NOTIFYICON_VERSION_4), the icon's id in the high word.
inline constexpr UINT notification_callback = WM_APP + 1;
inline constexpr UINT notification_icon_id = 1;
// The ids of the answer dialog's buttons: the first action's, then one up for each.
inline constexpr int notification_first_button = 100;

}  // namespace larkspan::platform
