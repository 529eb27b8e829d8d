// Only the model's dialogs shown by the Win32 dialog manager from the templates in the
// program's resources, and the native windows that show them.
#pragma once

#include "platform/framework.h"
#include "platform/win32_common/windows_bridge.h"

namespace platform::win32 {

// Runs `dialog`, whose window DoModal has made, as the dialog of its template number in
// the program's resources, owned by the native window of its owner. At WM_INITDIALOG it is
// centred on its owner (on its screen when it has none) and initialised
// (InitialiseForBackend); then the native window takes the icons and the system-menu items
// the dialog gave its window. Clicks on buttons (Escape, the close box and Enter as the
// dialog manager turns them into buttons) press them on the dialog (PressButton), system
// commands go to OnSysCommand, paint messages to OnPaint, and WM_QUERYDRAGICON to
// OnQueryDragIcon; the edit boxes' texts are kept in the model as they are typed. While the
// run pumps messages no button and no close reaches the dialog, and with its Cancel button
// disabled neither Escape nor the close box cancels it. Returns the result the dialog ended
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
