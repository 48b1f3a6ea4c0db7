#pragma once

// The window's control identifiers. None is IDOK or IDCANCEL, which the dialog keys send
// (Enter and Escape away from a button) and which stand for no command here.
namespace larkspan::win32 {

inline constexpr int heading_id = 100;
inline constexpr int first_button_id = 101;  // then one per button, in the order of BUTTONS
inline constexpr int label_id = 120;
inline constexpr int field_id = 121;
inline constexpr int progress_id = 122;
inline constexpr int list_id = 123;
inline constexpr int status_id = 124;
inline constexpr int browser_label_id = 125;
inline constexpr int browser_choice_id = 126;
inline constexpr int caches_setting_id = 127;
inline constexpr int reopen_setting_id = 128;
inline constexpr int contents_id = 129;
inline constexpr int automatic_label_id = 130;
inline constexpr int automatic_choice_id = 131;
inline constexpr int automatic_state_id = 132;
inline constexpr int automatic_keep_id = 133;

}  // namespace larkspan::win32
