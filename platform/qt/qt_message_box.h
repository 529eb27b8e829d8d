// Only the message boxes of the Qt backend.
#pragma once

#include <string>

#include "platform/win32_types.h"

namespace platform::qt {

// Shows a box with no owner: `caption` as its title, `text` (UTF-8, "\n" breaking the
// line), the icon the style names (error 16, warning 48, information 64) and its buttons
// (Yes and No for MB_YESNO, Yes the default; OK otherwise). Returns IDYES or IDNO, or
// IDOK for a box with OK only; Escape and the close box answer No or OK. A task-modal box
// (MB_TASKMODAL) blocks the program's other windows while it shows; any other leaves them
// answering, as a box without owner leaves them on Windows. MB_SETFOREGROUND brings it to
// the front.
int ShowMessageBox(const std::string& text, const std::string& caption, UINT style);

}  // namespace platform::qt
