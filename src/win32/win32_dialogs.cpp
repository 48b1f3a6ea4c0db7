#include "win32/win32_dialogs.h"

#include <shobjidl.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/texts.h"
#include "win32/com.h"
#include "win32/win32_text.h"

namespace larkspan::win32 {

namespace {

// A failed COM call, by its result.
struct ComFailure {
    HRESULT result;
};

struct CoTaskMemFreer {
    void operator()(wchar_t* text) const { CoTaskMemFree(text); }
};

// The picked folder; nothing when cancelled. Throws ComFailure.
std::optional<std::filesystem::path> run_folder_picker(HWND owner, const std::wstring& title,
                                                       const std::filesystem::path& start) {
    const auto check = [](HRESULT result) {
        if (FAILED(result)) {
            throw ComFailure{result};
        }
    };
    ComPtr<IFileOpenDialog> picker;
    check(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                           reinterpret_cast<void**>(picker.put())));
    FILEOPENDIALOGOPTIONS options = 0;
    check(picker->GetOptions(&options));
    check(picker->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST |
                             FOS_NOCHANGEDIR));
    check(picker->SetTitle(title.c_str()));
    // A start that no longer exists is no reason not to pick: the picker opens where it
    // last was.
    ComPtr<IShellItem> start_item;
    if (SUCCEEDED(SHCreateItemFromParsingName(start.c_str(), nullptr, IID_IShellItem,
                                              reinterpret_cast<void**>(start_item.put())))) {
        picker->SetFolder(start_item.get());
    }
    const HRESULT shown = picker->Show(owner);
    if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) {
        return std::nullopt;
    }
    check(shown);
    ComPtr<IShellItem> chosen;
    check(picker->GetResult(chosen.put()));
    wchar_t* raw_path = nullptr;
    check(chosen->GetDisplayName(SIGDN_FILESYSPATH, &raw_path));
    const std::unique_ptr<wchar_t, CoTaskMemFreer> path(raw_path);
    return std::filesystem::path(path.get());
}

std::string describe(HRESULT result) {
    wchar_t* raw = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(result), 0, reinterpret_cast<wchar_t*>(&raw), 0, nullptr);
    std::wstring message = length > 0 ? std::wstring(raw, length) : std::wstring{};
    LocalFree(raw);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r')) {
        message.pop_back();
    }
    return text::system_failure(narrow(message), static_cast<std::uint32_t>(result));
}

}  // namespace

int Win32Dialogs::show(const std::string& title, const std::string& text, UINT style) const {
    return MessageBoxW(owner_, widen(text).c_str(), widen(title).c_str(), style);
}

void Win32Dialogs::show_error(const std::string& title, const std::string& text) {
    show(title, text, MB_OK | MB_ICONERROR);
}

void Win32Dialogs::show_warning(const std::string& title, const std::string& text) {
    show(title, text, MB_OK | MB_ICONWARNING);
}

bool Win32Dialogs::ask_yes_no(const std::string& title, const std::string& text) {
    // No is the default: Enter alone must not delete or stop anything.
    return show(title, text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

std::optional<std::filesystem::path> Win32Dialogs::pick_folder(const std::string& title,
                                                               const std::filesystem::path& start) {
    try {
        return run_folder_picker(owner_, widen(title), start);
    } catch (const ComFailure& failure) {
        const std::string message =
            std::string(text::cannot_show_folder_picker) + "\n\n" + describe(failure.result);
        MessageBoxW(owner_, widen(message).c_str(), widen(title).c_str(), MB_OK | MB_ICONERROR);
        return std::nullopt;
    }
}

}  // namespace larkspan::win32
