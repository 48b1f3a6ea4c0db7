#pragma once

#include <windows.h>

namespace larkspan::win32 {

// Draws `control` without its visual style (`classic`), so it takes the colours it is
// given, or with it again. Where the system has no visual styles, nothing happens.
void use_classic_drawing(HWND control, bool classic);

}  // namespace larkspan::win32
