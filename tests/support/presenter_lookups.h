/*
 * Reduces the backup a window presenter finds, selected or latest, to its path, or to nothing when
 * it finds none. The unique_ptr overloads dereference their argument and hand it to the reference
 * ones, so it must not be null.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "core/window_presenter.h"

// The paths of the backups the window's look-ups find, for tests that compare them.
namespace larkspan::test {

inline std::optional<std::filesystem::path> selected_path(WindowPresenter& presenter) {
    const auto backup = presenter.get_selected_backup();
    // The path is copied into the result, so it stays valid whatever the presenter does next.
    return backup ? std::optional(backup->path) : std::nullopt;
}
inline std::optional<std::filesystem::path> selected_path(
    const std::unique_ptr<WindowPresenter>& presenter) {
    return selected_path(*presenter);
}

inline std::optional<std::filesystem::path> latest_path(const WindowPresenter& presenter) {
    const auto backup = presenter.get_latest_backup();
    return backup ? std::optional(backup->path) : std::nullopt;
}
inline std::optional<std::filesystem::path> latest_path(
    const std::unique_ptr<WindowPresenter>& presenter) {
    return latest_path(*presenter);
}

}  // namespace larkspan::test
