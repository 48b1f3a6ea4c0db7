#include "win32/visual_style.h"

namespace larkspan::win32 {

void use_classic_drawing(HWND control, bool classic) {
    // Looked up when needed rather than imported, so the program imports no library
    // beyond those it always did; only from the system's own folder.
    using SetTheme = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
    const HMODULE library = LoadLibraryExW(L"uxtheme.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (library == nullptr) {
        return;
    }
    const auto set_theme = reinterpret_cast<SetTheme>(
        reinterpret_cast<void*>(GetProcAddress(library, "SetWindowTheme")));
    if (set_theme != nullptr) {
        // Names that match no style (a blank, which every system takes; some refuse an
        // empty one); null ones give the control its own back.
        set_theme(control, classic ? L" " : nullptr, classic ? L" " : nullptr);
    }
    FreeLibrary(library);
}

}  // namespace larkspan::win32
