// Only the cursor the program asks for, shown over its windows.
#pragma once

#include "platform/ui.h"

namespace platform::win32 {

// Shows the system's cursor for the model's `cursor` (the arrow or the wait cursor).
void ShowProgramCursor(HCURSOR cursor);

// Asked when a window is about to set its cursor: shows the wait cursor again and returns
// true while the program wants it, so that moving the mouse does not take it away; false
// leaves the cursor to the window.
bool KeepProgramCursor();

}  // namespace platform::win32
