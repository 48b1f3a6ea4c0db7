#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/view.h"
#include "core/window_presenter.h"

namespace larkspan {
class Dialogs;
class Shell;
}  // namespace larkspan

namespace larkspan::test {

// The parts of the window besides the buttons and the settings.
// `contents`: the panel below the list, for the selected backup (its text; its button is
// Button::export_bookmarks).
// `automatic_*`: the row of automatic backups (its label, its choice, how they stand beside
// it) and the line of their keep rules below it.
enum class Part {
    heading,
    choice_label,
    choice,
    automatic_label,
    automatic_choice,
    automatic_state,
    automatic_keep,
    label,
    field,
    progress,
    list,
    contents,
    status
};

// The window's two settings, in the order they stand.
enum class Setting { leave_out_caches, reopen_browser };

// Pixels in the window's client area.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
    bool operator==(const Rect&) const = default;
};

struct Extent {
    int width = 0;
    int height = 0;
    bool operator==(const Extent&) const = default;
};

// A text's font as the window asked for it.
struct TextFace {
    bool bold = false;
    int points = 0;
    bool operator==(const TextFace&) const = default;
};

// One real window (Qt's or Win32's) as the shared window tests work it: made over the
// tests' stand-ins, worked as a user works it, and read back from its controls. Texts are
// UTF-8, converted by the driver itself rather than by the window's own code. Colours are
// "#rrggbb". Everything is called on the UI thread.
class WindowDriver {
  public:
    virtual ~WindowDriver() = default;

    // Makes the window with its core and shows it.
    virtual void open(Shell& shell, const Machine& machine, Dialogs& dialogs) = 0;
    // Destroys the window, and with it the core, if it was made.
    virtual void destroy() = 0;
    // Made and on screen.
    virtual bool is_open() const = 0;
    // Whether the core is there: from open() until the window is destroyed (on Win32,
    // until it is closed).
    virtual bool has_core() const = 0;
    // While has_core().
    virtual WindowPresenter& core() = 0;
    virtual View& view() = 0;

    // What the user does.
    virtual void click(Button button) = 0;  // a disabled button does nothing
    virtual void select_row(std::optional<std::size_t> row) = 0;
    virtual void double_click_row(std::size_t row) = 0;
    virtual void close() = 0;                       // the window's close box, and what it posts
    virtual void set_client_size(Extent size) = 0;  // dragging the frame

    // Handles the events waiting now.
    virtual void pump() = 0;
    // Handles events until `condition` holds (true) or ten seconds pass (false).
    virtual bool wait_for(const std::function<bool()>& condition) = 0;
    // The test program's windows on screen.
    virtual int visible_windows() const = 0;

    // What the window shows.
    virtual unsigned dpi() const = 0;
    virtual std::string title() const = 0;
    virtual Extent client_size() const = 0;
    virtual std::string background() const = 0;
    virtual std::string text(Part part) const = 0;  // heading, label, field, contents, status
    virtual TextFace face(Part part) const = 0;
    virtual Rect box(Part part) const = 0;  // the field with its frame
    virtual bool field_read_only() const = 0;
    virtual int progress() const = 0;
    virtual int progress_minimum() const = 0;
    virtual int progress_maximum() const = 0;
    virtual std::vector<std::string> rows() const = 0;
    virtual bool list_enabled() const = 0;
    virtual bool list_single_selection() const = 0;
    virtual bool list_fixed_pitch() const = 0;  // narrow and wide letters equally wide
    virtual int list_row_height() const = 0;
    virtual int list_inner_height() const = 0;  // inside its frame
    // The row of the browser's choice and the settings.
    virtual bool shown(Part part) const = 0;  // whether it is on screen
    virtual std::vector<std::string> choices() const = 0;
    virtual std::optional<std::size_t> chosen() const = 0;
    virtual void choose(std::size_t index) = 0;  // as the user picks a browser
    // The choice of automatic backups: its entries, the one shown, and the user's pick.
    virtual std::vector<std::string> automatic_choices() const = 0;
    virtual std::optional<std::size_t> automatic_chosen() const = 0;
    virtual void choose_automatic(std::size_t index) = 0;
    virtual bool automatic_enabled() const = 0;
    // Whether how they stand is drawn in the warning colour.
    virtual bool automatic_failing() const = 0;
    virtual std::string setting_text(Setting setting) const = 0;
    virtual bool ticked(Setting setting) const = 0;
    virtual bool enabled(Setting setting) const = 0;
    virtual void click(Setting setting) = 0;  // as the user clicks it
    virtual Rect box(Setting setting) const = 0;
    virtual std::string button_text(Button button) const = 0;
    virtual TextFace button_face(Button button) const = 0;
    virtual int button_text_width(Button button) const = 0;  // in its own font
    virtual Rect box(Button button) const = 0;
    virtual bool enabled(Button button) const = 0;
    // The colour the button itself draws at a point of its own.
    virtual std::string drawn_colour(Button button, int x, int y) = 0;
};

using WindowDriverFactory = std::unique_ptr<WindowDriver> (*)();

}  // namespace larkspan::test
