#pragma once

#include <windows.h>

#include <string>

#include "win32/gdi.h"

namespace larkspan::win32 {

enum class Pitch { proportional, fixed };

// Whether a font family named `face` is installed.
bool face_installed(HDC dc, const std::wstring& face);

// Any installed family of `pitch` with letters, TrueType first; empty when there is none.
std::wstring any_face_of_pitch(HDC dc, Pitch pitch);

// `wanted` where it is installed; otherwise a stand-in of the same pitch, so sizes counted
// in characters still fit: for proportional text the face of the system's own message
// boxes; then a common face of the pitch; then any installed one. Empty when nothing is
// found, which leaves the choice to the font mapper (by pitch).
std::wstring choose_face(HDC dc, const std::wstring& wanted, Pitch pitch);

// A font of `face` (or, when empty, any of `pitch`) at `points` for `dpi`. Throws
// std::runtime_error when the system cannot make it.
Font make_font(const std::wstring& face, Pitch pitch, int points, bool bold, UINT dpi);

// The window's fonts for one DPI.
struct WindowFonts {
    Font heading;  // the title above the buttons
    Font bold;     // the buttons and the label
    Font text;     // the path field
    Font list;     // the backup list, fixed pitch
    Font status;   // the status line

    static WindowFonts for_dpi(UINT dpi);
};

}  // namespace larkspan::win32
