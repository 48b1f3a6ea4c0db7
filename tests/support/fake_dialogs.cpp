#include "support/fake_dialogs.h"

#include <gtest/gtest.h>

namespace larkspan::test {

void FakeDialogs::show_error(const std::string& title, const std::string& text) {
    calls.push_back({Kind::error, title, text});
}

void FakeDialogs::show_warning(const std::string& title, const std::string& text) {
    calls.push_back({Kind::warning, title, text});
}

bool FakeDialogs::ask_yes_no(const std::string& title, const std::string& text) {
    calls.push_back({Kind::question, title, text});
    if (while_asking) {
        while_asking();
    }
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << text;
        return false;
    }
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

std::optional<std::filesystem::path> FakeDialogs::pick_folder(const std::string& title,
                                                              const std::filesystem::path& start) {
    calls.push_back({Kind::folder_picker, title, {}});
    last_picker_start = start;
    if (folders.empty()) {
        ADD_FAILURE() << "unexpected folder picker";
        return std::nullopt;
    }
    auto folder = folders.front();
    folders.pop_front();
    return folder;
}

std::optional<std::size_t> FakeDialogs::choose(const std::string& title, const std::string& text,
                                               const std::vector<std::string>& choices) {
    calls.push_back({Kind::choice, title, text});
    last_choices = choices;
    if (chosen.empty()) {
        ADD_FAILURE() << "unexpected choice: " << text;
        return std::nullopt;
    }
    const auto answer = chosen.front();
    chosen.pop_front();
    return answer;
}

std::optional<std::filesystem::path> FakeDialogs::pick_save_file(
    const std::string& title, const std::filesystem::path& suggested) {
    calls.push_back({Kind::save_file, title, {}});
    last_suggested = suggested;
    if (save_files.empty()) {
        ADD_FAILURE() << "unexpected save dialog";
        return std::nullopt;
    }
    auto file = save_files.front();
    save_files.pop_front();
    return file;
}

void PrintTo(const FakeDialogs::Call& call, std::ostream* out) {
    static const char* const kinds[] = {"error",         "warning", "question",
                                        "folder picker", "choice",  "save dialog"};
    *out << kinds[static_cast<int>(call.kind)] << " \"" << call.title << "\": \"" << call.text
         << '"';
}

std::vector<FakeDialogs::Call> FakeDialogs::of_kind(Kind kind) const {
    std::vector<Call> result;
    for (const auto& call : calls) {
        if (call.kind == kind) {
            result.push_back(call);
        }
    }
    return result;
}

}  // namespace larkspan::test
