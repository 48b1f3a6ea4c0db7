#pragma once

#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/dialogs.h"

namespace larkspan::test {

// Records every box it is asked to show and gives the answers a test preset.
class FakeDialogs final : public Dialogs {
  public:
    enum class Kind { error, warning, question, folder_picker, choice, save_file };
    struct Call {
        Kind kind;
        std::string title;
        std::string text;
        bool operator==(const Call&) const = default;
    };

    void show_error(const std::string& title, const std::string& text) override;
    void show_warning(const std::string& title, const std::string& text) override;
    bool ask_yes_no(const std::string& title, const std::string& text) override;
    std::optional<std::filesystem::path> pick_folder(const std::string& title,
                                                     const std::filesystem::path& start) override;
    std::optional<std::size_t> choose(const std::string& title, const std::string& text,
                                      const std::vector<std::string>& choices) override;
    std::optional<std::filesystem::path> pick_save_file(
        const std::string& title, const std::filesystem::path& suggested) override;

    // Presets, used in order. A question or picker with nothing preset fails the test.
    std::deque<bool> answers;
    // Run while a question is open, before it is answered.
    std::function<void()> while_asking;
    std::deque<std::optional<std::filesystem::path>> folders;
    // The answers to choices (nothing: cancelled) and the save dialogs' files.
    std::deque<std::optional<std::size_t>> chosen;
    std::deque<std::optional<std::filesystem::path>> save_files;

    std::vector<Call> calls;
    std::filesystem::path last_picker_start;
    std::vector<std::string> last_choices;
    std::filesystem::path last_suggested;

    std::vector<Call> of_kind(Kind kind) const;
};

// Readable calls in failure messages.
void PrintTo(const FakeDialogs::Call& call, std::ostream* out);

}  // namespace larkspan::test
