#pragma once

#include <memory>

#include "qt/larkspan_window.h"
#include "support/window_driver.h"

namespace larkspan::test {

// The Qt window on the offscreen platform, worked through QTest.
class QtDriver final : public WindowDriver {
  public:
    static std::unique_ptr<WindowDriver> make() { return std::make_unique<QtDriver>(); }

    // The window itself, for what only it does; while made.
    LarkspanWindow& qt() { return *window_; }

    void open(Shell& shell, const Places& places, Dialogs& dialogs) override;
    void destroy() override { window_.reset(); }
    bool is_open() const override;
    bool has_core() const override { return window_ != nullptr; }
    Larkspan& core() override { return window_->core(); }
    View& view() override { return *window_; }

    void click(Button button) override;
    void select_row(std::optional<std::size_t> row) override;
    void double_click_row(std::size_t row) override;
    void close() override;
    void set_client_size(Extent size) override;

    void pump() override;
    bool wait_for(const std::function<bool()>& condition) override;
    int visible_windows() const override;

    unsigned dpi() const override { return 96; }  // Qt counts in device-independent pixels
    std::string title() const override;
    Extent client_size() const override;
    std::string background() const override;
    std::string text(Part part) const override;
    TextFace face(Part part) const override;
    Rect box(Part part) const override;
    bool field_read_only() const override;
    int progress() const override;
    int progress_minimum() const override;
    int progress_maximum() const override;
    std::vector<std::string> rows() const override;
    bool list_enabled() const override;
    bool list_single_selection() const override;
    bool list_fixed_pitch() const override;
    int list_row_height() const override;
    int list_inner_height() const override;
    std::string button_text(Button button) const override;
    TextFace button_face(Button button) const override;
    int button_text_width(Button button) const override;
    Rect box(Button button) const override;
    bool enabled(Button button) const override;
    std::string drawn_colour(Button button, int x, int y) override;

  private:
    QWidget* widget(Part part) const;

    std::unique_ptr<LarkspanWindow> window_;
};

}  // namespace larkspan::test
