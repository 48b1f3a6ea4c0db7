#pragma once

// Where every control of the window goes: a pure function of what was measured, so it
// can be checked for any DPI and size without a window.
#include <windows.h>

#include <array>
#include <optional>

#include "look/button_looks.h"

namespace larkspan::win32 {

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
    bool operator==(const Box&) const = default;
};

// What the layout is made from, in pixels at the window's DPI.
struct Measures {
    UINT dpi = 96;
    int heading_height = 0;  // one line of each text
    int label_height = 0;
    int field_text_height = 0;
    int list_row_height = 0;
    int list_frame = 0;  // the list's borders, top and bottom together
    int status_height = 0;
    std::array<Size, BUTTONS.size()> buttons{};  // in the order of BUTTONS
    // The row of the browser's choice and the settings: the label's and the choice's sizes
    // (the choice's closed height), and each setting's (its box and its text).
    Size choice_label;
    Size choice;
    std::array<Size, 2> settings{};
    // The row of automatic backups: its label's size and its choice's (closed height).
    Size automatic_label;
    Size automatic_choice;
    // The largest client area the monitor's work area holds, where known.
    std::optional<Size> room;
};

struct Layout {
    Box heading;
    std::array<Box, BUTTONS.size()> buttons{};  // in the order of BUTTONS
    // The row between the buttons and the label: the browser's choice at the left, the
    // settings at the right, each centred in the row's height.
    Box choice_label;
    Box choice;
    std::array<Box, 2> settings{};
    // Below it, the row of automatic backups: the label, the choice, and how they stand in
    // the rest of the row; then the line of the keep rules, full width.
    Box automatic_label;
    Box automatic_choice;
    Box automatic_state;
    Box automatic_keep;
    Box label;
    Box field;  // the path field's frame, border included
    Box progress;
    Box list;
    Box contents;  // the panel's text, left of its button (in `buttons`)
    Box status;
};

// `pixels` at 96 DPI, for `dpi`.
int scaled(int pixels, UINT dpi);

// The size of one button: `width_chars` average characters (never narrower than its
// text), one line of text high, plus padding.
Size button_size(const ButtonDesign& design, int average_char_width, Size text, UINT dpi);

// The smallest client area: 620 by 460 scaled for the DPI, larger only where the
// controls need it (the widest button row, a list of ten rows); but never larger than the
// room, so the whole window fits on its monitor.
Size minimum_client_size(const Measures& measures);

// `window` moved and, where it must, made smaller so it lies wholly inside `area` (the
// monitor's work area).
Box fit_into(Box window, const Box& area);

// The controls stacked top to bottom inside the margins, each full width except the
// buttons and the panel below the list, whose text stands left of its button; the list takes
// all height beyond the rest. A client area smaller than the
// minimum is laid out as the minimum. Where the room is smaller than the controls
// need, the list gives up its height first, down to one row; what still does not fit
// (the status line, the right end of a button row) is cut off at the window's edge.
Layout lay_out(const Measures& measures, Size client);

}  // namespace larkspan::win32
