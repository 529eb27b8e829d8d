// Only the painting a dialog's OnPaint does in its native window, through CPaintDC.
#pragma once

#include "platform/ui.h"

namespace platform::win32 {

// Begins the painting of the native window of the model's `window`: the device context
// the dialog draws in, or null when the window is not shown.
HDC BeginNativePaint(HWND window);
// Erases the background of the minimised window's icon in `context`.
void EraseNativeIconBackground(HDC context);
// Draws the model's `icon` (in the big size) at x, y of `context`.
BOOL DrawNativeIcon(HDC context, int x, int y, HICON icon);
// Ends the painting `context` began, and releases it.
void EndNativePaint(HDC context);

// How many paintings have begun: a paint message that began none is left to the dialog
// manager.
int PaintsBegun();

}  // namespace platform::win32
