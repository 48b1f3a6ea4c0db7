#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "look/window_look.h"
#include "win32/layout.h"

namespace larkspan::win32 {
namespace {

// Measures like those of a real window at `dpi`: text lines and buttons scaled from 96.
Measures measures_at(UINT dpi, int list_row_height = 14) {
    Measures m;
    m.dpi = dpi;
    m.heading_height = scaled(21, dpi);
    m.label_height = scaled(15, dpi);
    m.field_text_height = scaled(15, dpi);
    m.list_row_height = scaled(list_row_height, dpi);
    m.list_frame = scaled(4, dpi);
    m.status_height = scaled(13, dpi);
    for (std::size_t i = 0; i < BUTTONS.size(); ++i) {
        m.buttons[i] =
            button_size(BUTTONS[i], scaled(6, dpi), {scaled(40, dpi), scaled(15, dpi)}, dpi);
    }
    m.choice_label = {scaled(55, dpi), scaled(15, dpi)};
    m.choice = {scaled(144, dpi), scaled(21, dpi)};
    m.settings = {Size{scaled(110, dpi), scaled(15, dpi)}, Size{scaled(125, dpi), scaled(15, dpi)}};
    return m;
}

void expect_stacked(const Layout& layout, UINT dpi) {
    const Box full[] = {layout.heading,  layout.label, layout.field,
                        layout.progress, layout.list,  layout.status};
    for (const Box& box : full) {
        EXPECT_EQ(box.x, scaled(10, dpi)) << "inside the margin";
    }
    for (std::size_t i = 1; i < std::size(full); ++i) {
        EXPECT_EQ(full[i].width, full[0].width) << "full width";
        EXPECT_GT(full[i].y, full[i - 1].y) << "top to bottom";
        EXPECT_GE(full[i].y, full[i - 1].bottom()) << "no overlap";
    }
    EXPECT_EQ(layout.buttons[0].y, layout.heading.bottom() + scaled(6 + 4, dpi));
    // The row of the choice and the settings, as high as the look says, each centred in it:
    // the choice after its label at the left, the settings at the right.
    const int row = layout.buttons[3].bottom() + scaled(6, dpi);
    // Below it the row of automatic backups and the line of their keep rules, then the label.
    EXPECT_GE(layout.automatic_label.y, row + scaled(24 + 6, dpi));
    EXPECT_EQ(layout.label.y, layout.automatic_keep.bottom() + scaled(6, dpi));
    for (const Box& box :
         {layout.choice_label, layout.choice, layout.settings[0], layout.settings[1]}) {
        EXPECT_LE(std::abs((box.y - row) - (row + scaled(24, dpi) - box.bottom())), 1) << "centred";
    }
    EXPECT_EQ(layout.choice_label.x, scaled(10, dpi));
    EXPECT_EQ(layout.choice.x, layout.choice_label.right() + scaled(4, dpi));
    EXPECT_EQ(layout.settings[1].right(), layout.heading.right());
    EXPECT_EQ(layout.settings[0].right() + scaled(12, dpi), layout.settings[1].x);
    EXPECT_EQ(layout.field.y, layout.label.bottom() + scaled(2, dpi));
    EXPECT_EQ(layout.progress.y, layout.field.bottom() + scaled(6, dpi));
    EXPECT_EQ(layout.list.y, layout.progress.bottom() + scaled(6, dpi));
    // The panel below the list: its text from the left margin, its button at the right one.
    const Box& exporting = layout.buttons[static_cast<std::size_t>(Button::export_bookmarks)];
    EXPECT_EQ(layout.contents.x, scaled(10, dpi));
    EXPECT_EQ(layout.contents.y, layout.list.bottom() + scaled(6, dpi));
    EXPECT_EQ(exporting.y, layout.contents.y);
    EXPECT_EQ(exporting.right(), layout.list.right());
    EXPECT_EQ(layout.contents.right() + scaled(8, dpi), exporting.x);
    EXPECT_EQ(layout.contents.height, 3 * scaled(13, dpi)) << "three lines of the status face";
    EXPECT_EQ(layout.status.y,
              std::max(layout.contents.bottom(), exporting.bottom()) + scaled(6, dpi));
}

// The buttons above the list, which never move with the window's size.
std::vector<Box> buttons_above(const Layout& layout) {
    std::vector<Box> above;
    for (std::size_t i = 0; i < BUTTONS.size(); ++i) {
        if (BUTTONS[i].row != 3) {
            above.push_back(layout.buttons[i]);
        }
    }
    return above;
}

TEST(Layout, MinimumIsTheDesignedSizeScaledForTheDpi) {
    for (const UINT dpi : {96u, 120u, 144u, 192u}) {
        SCOPED_TRACE(dpi);
        const Measures m = measures_at(dpi);
        const Size minimum = minimum_client_size(m);
        EXPECT_EQ(minimum,
                  (Size{scaled(look::window_width, dpi), scaled(look::window_height, dpi)}));
        const Layout layout = lay_out(m, minimum);
        expect_stacked(layout, dpi);
        EXPECT_EQ(layout.status.bottom(), minimum.height - scaled(10, dpi)) << "bottom margin";
        EXPECT_EQ(layout.heading.right(), minimum.width - scaled(10, dpi)) << "right margin";
        EXPECT_GE(layout.list.height, 10 * m.list_row_height + m.list_frame) << "ten rows";
    }
}

TEST(Layout, GrowsWhereTenRowsOrTheButtonsNeedMore) {
    // A face with tall rows: the list still shows ten of them at the smallest size.
    const Measures tall = measures_at(96, 40);
    const Layout tall_layout = lay_out(tall, minimum_client_size(tall));
    EXPECT_GT(minimum_client_size(tall).height, look::window_height);
    EXPECT_EQ(tall_layout.list.height, 10 * 40 + tall.list_frame);

    // A wide face: the window is as wide as the widest row of buttons.
    Measures wide = measures_at(96);
    for (auto& button : wide.buttons) {
        button.width = 200;
    }
    const Size minimum = minimum_client_size(wide);
    EXPECT_EQ(minimum.width, 10 + 4 * 200 + (4 + 4) * 3 + 4 + 10);
    const Layout layout = lay_out(wide, minimum);
    EXPECT_EQ(layout.buttons[6].right() + 4 + 10, minimum.width);
}

TEST(Layout, ExtraHeightGoesToTheList) {
    for (const UINT dpi : {96u, 144u}) {
        SCOPED_TRACE(dpi);
        const Measures m = measures_at(dpi);
        const Size minimum = minimum_client_size(m);
        const Layout small = lay_out(m, minimum);
        const Layout large = lay_out(m, {minimum.width + 100, minimum.height + 200});
        EXPECT_EQ(large.list.height, small.list.height + 200);
        EXPECT_EQ(large.list.width, small.list.width + 100);
        EXPECT_EQ(large.progress, (Box{small.progress.x, small.progress.y,
                                       small.progress.width + 100, small.progress.height}));
        EXPECT_EQ(large.status.y, small.status.y + 200) << "the status line stays at the bottom";
        EXPECT_EQ(buttons_above(large), buttons_above(small))
            << "buttons keep their place and size";
        const auto exporting = static_cast<std::size_t>(Button::export_bookmarks);
        EXPECT_EQ(large.buttons[exporting].x, small.buttons[exporting].x + 100);
        EXPECT_EQ(large.buttons[exporting].y, small.buttons[exporting].y + 200)
            << "the panel's button stays below the list, at the right";
        // Smaller than the minimum is laid out as the minimum.
        EXPECT_EQ(lay_out(m, {10, 10}).list, small.list);
    }
}

TEST(Layout, NeverLargerThanTheMonitorsRoomAndTheListShrinksFirst) {
    const UINT dpi = 192;
    Measures unbounded = measures_at(dpi);
    const Size designed = minimum_client_size(unbounded);
    const Layout full = lay_out(unbounded, designed);
    const int one_row = unbounded.list_row_height + unbounded.list_frame;
    struct Case {
        const char* what;
        Size room;
        Size minimum;
        int list_height;
    };
    const Case cases[] = {
        {"room to spare", {designed.width + 50, designed.height + 50}, designed, full.list.height},
        {"too little height",
         {designed.width, designed.height - 100},
         {designed.width, designed.height - 100},
         full.list.height - 100},
        {"too little width and height",
         {1000, 700},
         {1000, 700},
         full.list.height - (designed.height - 700)},
        {"not even one row", {designed.width, full.list.y}, {designed.width, full.list.y}, one_row},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Measures m = unbounded;
        m.room = c.room;
        const Size minimum = minimum_client_size(m);
        EXPECT_EQ(minimum, c.minimum);
        const Layout layout = lay_out(m, minimum);
        EXPECT_EQ(layout.list.height, c.list_height);
        // Everything above the list keeps its place; the status line stays below it.
        EXPECT_EQ(buttons_above(layout), buttons_above(full));
        EXPECT_EQ(layout.progress.y, full.progress.y);
        EXPECT_EQ(layout.list.y, full.list.y);
        EXPECT_EQ(layout.heading.right(), minimum.width - scaled(10, dpi)) << "full width";
        if (c.list_height > one_row) {
            EXPECT_EQ(layout.status.bottom(), minimum.height - scaled(10, dpi)) << "bottom margin";
        } else {
            EXPECT_GT(layout.status.bottom(), minimum.height) << "cut off";
        }
    }
}

TEST(Layout, AWindowIsFittedIntoTheWorkArea) {
    const Box area{0, 0, 1024, 738};
    struct Case {
        const char* what;
        Box window;
        Box fitted;
    };
    const Case cases[] = {
        {"inside", {100, 50, 640, 480}, {100, 50, 640, 480}},
        {"past the right and bottom edges", {600, 500, 640, 480}, {384, 258, 640, 480}},
        {"above and left of it", {-30, -20, 640, 480}, {0, 0, 640, 480}},
        {"larger than it", {50, 50, 1256, 907}, {0, 0, 1024, 738}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fit_into(c.window, area), c.fitted);
    }
    EXPECT_EQ(fit_into({0, 0, 100, 100}, {1920, 40, 1280, 984}), (Box{1920, 40, 100, 100}))
        << "a second monitor's work area";
}

TEST(Layout, ButtonsSitSideBySideInTwoRows) {
    const UINT dpi = 144;
    const Measures m = measures_at(dpi);
    const Layout layout = lay_out(m, minimum_client_size(m));
    int x = scaled(10, dpi);
    int row = 1;
    for (std::size_t i = 0; i < BUTTONS.size(); ++i) {
        SCOPED_TRACE(BUTTONS[i].text);
        if (BUTTONS[i].row == 3) {
            continue;  // the panel's, below the list
        }
        if (BUTTONS[i].row != row) {
            row = BUTTONS[i].row;
            x = scaled(10, dpi);
            EXPECT_GT(layout.buttons[i].y, layout.buttons[i - 1].bottom());
        } else if (i > 0) {
            EXPECT_EQ(layout.buttons[i].y, layout.buttons[i - 1].y);
        }
        x += scaled(BUTTONS[i].space_left, dpi);
        EXPECT_EQ(layout.buttons[i].x, x);
        EXPECT_EQ(layout.buttons[i].width, m.buttons[i].width);
        x += m.buttons[i].width + scaled(BUTTONS[i].space_right, dpi);
    }
}

TEST(Layout, ButtonWidthCountsCharactersButNeverCutsTheText) {
    const ButtonDesign& backup = BUTTONS[0];  // ten characters wide
    EXPECT_EQ(button_size(backup, 7, {40, 15}, 96), (Size{70 + 8, 15 + 6}));
    EXPECT_EQ(button_size(backup, 7, {95, 15}, 96), (Size{95 + 8, 15 + 6})) << "wider text";
    EXPECT_EQ(button_size(backup, 14, {80, 30}, 192), (Size{140 + 16, 30 + 12}));
}

}  // namespace
}  // namespace larkspan::win32
