// Only the model's dialogs shown by the Win32 dialog manager from the templates in the
// program's resources, and the native windows that show them.
#pragma once

#include "platform/framework.h"
#include "platform/win32_common/windows_bridge.h"

namespace platform::win32 {

// Runs `dialog`, whose window DoModal has made, as the dialog of its template number,
// its messages handed to the model (docs/PLATFORM.md). Returns the result the dialog ended
// with, or -1 when its template cannot be made into a dialog.
::INT_PTR RunDialog(CDialog& dialog);

// The native window showing the model's `window` (a dialog, or a control of one); null when
// no dialog shown holds it.
::HWND NativeWindowOf(HWND window);

// Shows in its native window the text `window` holds now; nothing when it is not shown.
void ShowText(HWND window);

// Ends the native dialog of `dialog`, which has ended, with its result.
void EndNativeDialog(const CDialog& dialog);

}  // namespace platform::win32
