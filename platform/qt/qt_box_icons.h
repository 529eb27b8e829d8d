// The icons of the message boxes, drawn as Windows draws its standard ones (a red disc with
// a white cross, a yellow triangle with a black mark, a blue disc with a white letter i)
// rather than taken from the Qt style, whose icons differ in kind.
#pragma once

#include <QPixmap>

#include "platform/win32_types.h"

namespace platform::qt {

// The icon of a box of `style` (MB_ICONERROR, MB_ICONWARNING, MB_ICONINFORMATION), 32
// pixels square at the screen's pixel ratio `ratio`; null for a box without an icon.
QPixmap BoxIcon(UINT style, qreal ratio);

}  // namespace platform::qt
