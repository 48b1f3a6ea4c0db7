#pragma once

#include <functional>
#include <utility>

namespace larkspan {

// A value bound to a widget: setting it shows it. UI thread only.
template <class T>
class BoundValue {
  public:
    explicit BoundValue(T initial) : value_(std::move(initial)) {}

    const T& get() const { return value_; }

    void set(T value) {
        value_ = std::move(value);
        if (show_) {
            show_(value_);
        }
    }

    // Shows the current value at once and every later one.
    void bind(std::function<void(const T&)> show) {
        show_ = std::move(show);
        show_(value_);
    }

  private:
    T value_;
    std::function<void(const T&)> show_;
};

}  // namespace larkspan
