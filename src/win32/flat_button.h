#pragma once

// The window's buttons: owner-drawn, flat and coloured, with a darker shade under the
// pointer and while pressed.
#include <windows.h>

#include "core/buttons.h"

namespace larkspan::win32 {

// Paints `item` (the WM_DRAWITEM of a BS_OWNERDRAW button) as a flat button of `design`:
// its background, or its active background while pressed or `hot`; its text centred in
// white, in `font`, faded while disabled; a dotted focus rectangle while it has the
// keyboard focus.
void paint_flat_button(const DRAWITEMSTRUCT& item, const ButtonDesign& design, bool hot,
                       HFONT font);

// Makes `button` (BS_OWNERDRAW) keep `hot` true while the pointer is over it, redrawing on
// each change, and answer the dialog keys as the default push button, so Enter presses it
// while it has the focus (Space does anyway). `hot` must outlive the button. False when
// the system refused.
bool make_flat(HWND button, bool& hot);

}  // namespace larkspan::win32
