#include "win32/win32_dialogs.h"

#include <shobjidl.h>
// After windows.h (through win32_dialogs.h), which it needs.
#include <commctrl.h>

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

void check(HRESULT result) {
    if (FAILED(result)) {
        throw ComFailure{result};
    }
}

// Shows `picker`, open or save; the path picked, or nothing when cancelled.
std::optional<std::filesystem::path> shown_path(IFileDialog& picker, HWND owner) {
    const HRESULT shown = picker.Show(owner);
    if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) {
        return std::nullopt;
    }
    check(shown);
    ComPtr<IShellItem> chosen;
    check(picker.GetResult(chosen.put()));
    wchar_t* raw_path = nullptr;
    check(chosen->GetDisplayName(SIGDN_FILESYSPATH, &raw_path));
    const std::unique_ptr<wchar_t, CoTaskMemFreer> path(raw_path);
    return std::filesystem::path(path.get());
}

// The picked folder; nothing when cancelled. Throws ComFailure.
std::optional<std::filesystem::path> run_folder_picker(HWND owner, const std::wstring& title,
                                                       const std::filesystem::path& start) {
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
    return shown_path(*picker.get(), owner);
}

// The file picked to save to; nothing when cancelled. Throws ComFailure.
std::optional<std::filesystem::path> run_save_dialog(HWND owner, const std::wstring& title,
                                                     const std::filesystem::path& suggested) {
    ComPtr<IFileSaveDialog> picker;
    check(CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileSaveDialog,
                           reinterpret_cast<void**>(picker.put())));
    FILEOPENDIALOGOPTIONS options = 0;
    check(picker->GetOptions(&options));
    // It asks itself before an existing file is replaced.
    check(picker->SetOptions(options | FOS_OVERWRITEPROMPT | FOS_FORCEFILESYSTEM |
                             FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR));
    check(picker->SetTitle(title.c_str()));
    const std::wstring kind = widen(text::bookmarks_file_kind);
    const std::wstring pattern = widen(text::bookmarks_file_pattern);
    const COMDLG_FILTERSPEC types[] = {{kind.c_str(), pattern.c_str()}};
    check(picker->SetFileTypes(1, types));
    check(picker->SetDefaultExtension(L"html"));
    check(picker->SetFileName(suggested.filename().c_str()));
    ComPtr<IShellItem> folder;
    if (suggested.has_parent_path() && SUCCEEDED(SHCreateItemFromParsingName(
                                           suggested.parent_path().c_str(), nullptr, IID_IShellItem,
                                           reinterpret_cast<void**>(folder.put())))) {
        picker->SetFolder(folder.get());
    }
    return shown_path(*picker.get(), owner);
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

std::optional<std::size_t> Win32Dialogs::choose(const std::string& title, const std::string& text,
                                                const std::vector<std::string>& choices) {
    // A task dialog with a radio button for each choice, the first one checked.
    std::vector<std::wstring> labels;
    for (const std::string& choice : choices) {
        labels.push_back(widen(choice));
    }
    std::vector<TASKDIALOG_BUTTON> radios;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        radios.push_back({static_cast<int>(100 + i), labels[i].c_str()});
    }
    const std::wstring caption = widen(title);
    const std::wstring content = widen(text);
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = owner_;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    config.dwCommonButtons = TDCBF_OK_BUTTON | TDCBF_CANCEL_BUTTON;
    config.pszWindowTitle = caption.c_str();
    config.pszContent = content.c_str();
    config.cRadioButtons = static_cast<UINT>(radios.size());
    config.pRadioButtons = radios.data();
    config.nDefaultRadioButton = radios.empty() ? 0 : radios.front().nButtonID;
    // Cancel is the default: Enter alone must not restore anything.
    config.nDefaultButton = IDCANCEL;
    int pressed = 0;
    int radio = 0;
    const HRESULT shown = TaskDialogIndirect(&config, &pressed, &radio, nullptr);
    if (FAILED(shown)) {
        const std::string message =
            std::string(text::cannot_show_choice) + "\n\n" + describe(shown);
        MessageBoxW(owner_, widen(message).c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
        return std::nullopt;
    }
    if (pressed != IDOK || radio < 100 || radio >= 100 + static_cast<int>(radios.size())) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(radio - 100);
}

std::optional<std::filesystem::path> Win32Dialogs::pick_save_file(
    const std::string& title, const std::filesystem::path& suggested) {
    try {
        return run_save_dialog(owner_, widen(title), suggested);
    } catch (const ComFailure& failure) {
        const std::string message =
            std::string(text::cannot_show_save_dialog) + "\n\n" + describe(failure.result);
        MessageBoxW(owner_, widen(message).c_str(), widen(title).c_str(), MB_OK | MB_ICONERROR);
        return std::nullopt;
    }
}

}  // namespace larkspan::win32
