#include "win32/layout.h"

#include <algorithm>

#include "look/window_look.h"

namespace larkspan::win32 {

namespace {

int field_height(const Measures& m) {
    return m.field_text_height + 2 * scaled(look::field_padding + look::field_border, m.dpi);
}

int row_height(const Measures& m, int row) {
    int height = 0;
    for (std::size_t i = 0; i < BUTTONS.size(); ++i) {
        if (BUTTONS[i].row == row) {
            height = std::max(height, m.buttons[i].height);
        }
    }
    return height;
}

int row_width(const Measures& m, int row) {
    int width = 0;
    for (std::size_t i = 0; i < BUTTONS.size(); ++i) {
        if (BUTTONS[i].row == row) {
            width += scaled(BUTTONS[i].space_left, m.dpi) + m.buttons[i].width +
                     scaled(BUTTONS[i].space_right, m.dpi);
        }
    }
    return width;
}

// The panel below the list: its lines of text, or its button where that is taller.
int panel_height(const Measures& m) {
    return std::max(look::panel_lines * m.status_height, row_height(m, 3));
}

int choices_height(const Measures& m) {
    return std::max({scaled(look::choices_height, m.dpi), m.choice_label.height, m.choice.height,
                     m.settings[0].height, m.settings[1].height});
}

int automatic_height(const Measures& m) {
    return std::max({scaled(look::choices_height, m.dpi), m.automatic_label.height,
                     m.automatic_choice.height, m.label_height});
}

int keep_line_height(const Measures& m) {
    return std::max(scaled(look::keep_line_height, m.dpi), m.status_height);
}

// Everything but the list's own height.
int fixed_height(const Measures& m) {
    const UINT dpi = m.dpi;
    return scaled(look::margin, dpi) + m.heading_height +
           scaled(look::below_heading + look::above_buttons, dpi) + row_height(m, 1) +
           scaled(look::below_button_row, dpi) + row_height(m, 2) +
           scaled(look::below_button_row, dpi) + choices_height(m) +
           scaled(look::below_choices, dpi) + automatic_height(m) +
           scaled(look::below_choices, dpi) + keep_line_height(m) +
           scaled(look::below_keep_line, dpi) + m.label_height + scaled(look::above_field, dpi) +
           field_height(m) + scaled(look::below_field, dpi) + scaled(look::progress_height, dpi) +
           scaled(look::below_progress, dpi) + scaled(look::below_list, dpi) + panel_height(m) +
           scaled(look::below_panel, dpi) + m.status_height + scaled(look::margin, dpi);
}

int minimum_list_height(const Measures& m) {
    return look::list_rows_at_minimum * m.list_row_height + m.list_frame;
}

// The least the list keeps where the monitor has too little room.
int smallest_list_height(const Measures& m) {
    return m.list_row_height + m.list_frame;
}

}  // namespace

int scaled(int pixels, UINT dpi) {
    return MulDiv(pixels, static_cast<int>(dpi), 96);
}

Size button_size(const ButtonDesign& design, int average_char_width, Size text, UINT dpi) {
    const int inner = std::max(design.width_chars * average_char_width, text.width);
    return {inner + 2 * scaled(look::button_padding_x, dpi),
            text.height + 2 * scaled(look::button_padding_y, dpi)};
}

Size minimum_client_size(const Measures& m) {
    const int choices_width = m.choice_label.width + scaled(look::after_choice_label, m.dpi) +
                              m.choice.width + scaled(look::between_settings, m.dpi) * 2 +
                              m.settings[0].width + m.settings[1].width;
    const int widest_row = std::max({row_width(m, 1), row_width(m, 2), choices_width});
    const Size wanted{
        std::max(scaled(look::window_width, m.dpi), widest_row + 2 * scaled(look::margin, m.dpi)),
        std::max(scaled(look::window_height, m.dpi), fixed_height(m) + minimum_list_height(m))};
    if (!m.room) {
        return wanted;
    }
    return {std::min(wanted.width, m.room->width), std::min(wanted.height, m.room->height)};
}

Box fit_into(Box window, const Box& area) {
    window.width = std::min(window.width, area.width);
    window.height = std::min(window.height, area.height);
    window.x = std::clamp(window.x, area.x, area.right() - window.width);
    window.y = std::clamp(window.y, area.y, area.bottom() - window.height);
    return window;
}

Layout lay_out(const Measures& m, Size client) {
    const UINT dpi = m.dpi;
    const Size minimum = minimum_client_size(m);
    client = {std::max(client.width, minimum.width), std::max(client.height, minimum.height)};
    const int left = scaled(look::margin, dpi);
    const int width = client.width - 2 * left;

    Layout layout;
    int y = scaled(look::margin, dpi);
    // Takes the next `height` pixels, full width, and leaves `gap` below.
    const auto stack = [&](int height, int gap) {
        const Box box{left, y, width, height};
        y += height + scaled(gap, dpi);
        return box;
    };

    layout.heading = stack(m.heading_height, look::below_heading);
    y += scaled(look::above_buttons, dpi);
    for (const int row : {1, 2}) {
        int x = left;
        for (std::size_t i = 0; i < BUTTONS.size(); ++i) {
            if (BUTTONS[i].row != row) {
                continue;
            }
            x += scaled(BUTTONS[i].space_left, dpi);
            layout.buttons[i] = {x, y, m.buttons[i].width, m.buttons[i].height};
            x += m.buttons[i].width + scaled(BUTTONS[i].space_right, dpi);
        }
        y += row_height(m, row) + scaled(look::below_button_row, dpi);
    }
    const int row = choices_height(m);
    const auto centred = [&](int x, Size size) {
        return Box{x, y + (row - size.height) / 2, size.width, size.height};
    };
    layout.choice_label = centred(left, m.choice_label);
    layout.choice =
        centred(layout.choice_label.right() + scaled(look::after_choice_label, dpi), m.choice);
    layout.settings[1] = centred(left + width - m.settings[1].width, m.settings[1]);
    layout.settings[0] =
        centred(layout.settings[1].x - scaled(look::between_settings, dpi) - m.settings[0].width,
                m.settings[0]);
    y += row + scaled(look::below_choices, dpi);
    const int automatic = automatic_height(m);
    const auto in_automatic = [&](int x, Size size) {
        return Box{x, y + (automatic - size.height) / 2, size.width, size.height};
    };
    layout.automatic_label = in_automatic(left, m.automatic_label);
    layout.automatic_choice = in_automatic(
        layout.automatic_label.right() + scaled(look::after_choice_label, dpi), m.automatic_choice);
    const int state_x = layout.automatic_choice.right() + scaled(look::after_automatic_choice, dpi);
    layout.automatic_state =
        in_automatic(state_x, {std::max(left + width - state_x, 0), m.label_height});
    y += automatic + scaled(look::below_choices, dpi);
    layout.automatic_keep = stack(keep_line_height(m), look::below_keep_line);
    layout.label = stack(m.label_height, look::above_field);
    layout.field = stack(field_height(m), look::below_field);
    layout.progress = stack(scaled(look::progress_height, dpi), look::below_progress);
    layout.list =
        stack(std::max(client.height - fixed_height(m), smallest_list_height(m)), look::below_list);
    const Box panel = stack(panel_height(m), look::below_panel);
    int right = left + width;
    for (std::size_t i = BUTTONS.size(); i-- > 0;) {
        if (BUTTONS[i].row == 3) {
            right -= m.buttons[i].width;
            layout.buttons[i] = {right, panel.y, m.buttons[i].width, m.buttons[i].height};
            right -= scaled(look::panel_button_gap, dpi);
        }
    }
    layout.contents = {left, panel.y, right - left, look::panel_lines * m.status_height};
    layout.status = stack(m.status_height, 0);
    return layout;
}

}  // namespace larkspan::win32
