#include "win32/flat_button.h"

#include <commctrl.h>

#include <string>

#include "win32/gdi.h"

namespace larkspan::win32 {

namespace {

constexpr UINT_PTR flat_button_subclass = 1;

void set_hot(HWND button, bool& hot, bool now) {
    if (hot != now) {
        hot = now;
        InvalidateRect(button, nullptr, FALSE);
    }
}

LRESULT CALLBACK flat_button_proc(HWND button, UINT message, WPARAM wparam, LPARAM lparam,
                                  UINT_PTR /*id*/, DWORD_PTR hot_address) {
    bool& hot = *reinterpret_cast<bool*>(hot_address);
    switch (message) {
        case WM_MOUSEMOVE:
            if (!hot) {
                TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, button, 0};
                TrackMouseEvent(&track);
                set_hot(button, hot, true);
            }
            break;
        case WM_MOUSELEAVE:
            set_hot(button, hot, false);
            break;
        case WM_ENABLE:
            // A button greyed under the pointer gets no leave message.
            set_hot(button, hot, false);
            break;
        case WM_GETDLGCODE:
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BM_SETSTYLE:
            // As the focus moves, the dialog keys restyle the buttons as default or plain
            // push buttons, which would end the owner drawing: the type stays ours.
            wparam = (wparam & ~static_cast<WPARAM>(BS_TYPEMASK)) | BS_OWNERDRAW;
            break;
        case WM_NCDESTROY:
            RemoveWindowSubclass(button, flat_button_proc, flat_button_subclass);
            break;
        default:
            break;
    }
    return DefSubclassProc(button, message, wparam, lparam);
}

std::wstring window_text(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

}  // namespace

void paint_flat_button(const DRAWITEMSTRUCT& item, const ButtonDesign& design, bool hot, HFONT font,
                       const Palette& palette) {
    const HDC dc = item.hDC;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    const bool active = hot || (item.itemState & ODS_SELECTED) != 0;
    const ButtonColours colours = palette.button(design, active, disabled);

    RECT area = item.rcItem;
    const HBRUSH dc_brush = static_cast<HBRUSH>(GetStockObject(DC_BRUSH));
    SetDCBrushColor(dc, colours.fill);
    FillRect(dc, &area, dc_brush);
    if (colours.border) {
        SetDCBrushColor(dc, *colours.border);
        FrameRect(dc, &area, dc_brush);
    }

    const Selected selected(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colours.text);
    std::wstring text = window_text(item.hwndItem);
    DrawTextW(dc, text.data(), static_cast<int>(text.size()), &area,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);

    if ((item.itemState & ODS_FOCUS) != 0 && (item.itemState & ODS_NOFOCUSRECT) == 0) {
        RECT focus = item.rcItem;
        InflateRect(&focus, -2, -2);
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, RGB(255, 255, 255));
        DrawFocusRect(dc, &focus);
    }
}

bool make_flat(HWND button, bool& hot) {
    return SetWindowSubclass(button, flat_button_proc, flat_button_subclass,
                             reinterpret_cast<DWORD_PTR>(&hot)) != FALSE;
}

}  // namespace larkspan::win32
