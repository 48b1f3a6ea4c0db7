#pragma once

// The window's buttons: owner-drawn, flat and coloured, with a darker shade under the
// pointer and while pressed.
#include <windows.h>

#include "look/button_looks.h"
#include "win32/palette.h"

namespace larkspan::win32 {

// Paints `item` (the WM_DRAWITEM of a BS_OWNERDRAW button) as a flat button of `design`
// in the colours `palette` gives it: its fill, the active one while pressed or `hot`; a
// frame where the palette has one (a high-contrast theme); its text centred, in `font`;
// a dotted focus rectangle while it has the keyboard focus.
void paint_flat_button(const DRAWITEMSTRUCT& item, const ButtonDesign& design, bool hot, HFONT font,
                       const Palette& palette);

// Makes `button` (BS_OWNERDRAW) keep `hot` true while the pointer is over it, redrawing on
// each change, and answer the dialog keys as the default push button, so Enter presses it
// while it has the focus (Space does anyway). `hot` must outlive the button. False when
// the system refused.
bool make_flat(HWND button, bool& hot);

}  // namespace larkspan::win32
