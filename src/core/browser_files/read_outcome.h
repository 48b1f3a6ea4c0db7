#pragma once

#include <cstddef>
#include <utility>
#include <variant>

namespace larkspan::browser_files {

// A value read from a browser's file, or the fault that kept it from being read. Reading
// never throws: a broken file is an outcome like any other.
template <class Value, class Fault>
class ReadOutcome {
  public:
    ReadOutcome(Value value) : state_(std::in_place_index<0>, std::move(value)) {}
    ReadOutcome(Fault fault) : state_(std::in_place_index<1>, std::move(fault)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // The value; only when ok() (std::bad_variant_access otherwise).
    const Value& value() const& { return std::get<0>(state_); }
    Value&& value() && { return std::get<0>(std::move(state_)); }
    // The fault; only when not ok().
    const Fault& fault() const { return std::get<1>(state_); }

  private:
    std::variant<Value, Fault> state_;
};

}  // namespace larkspan::browser_files
