// Only the Win32 calls of the interface backend that carry text or make windows that hold
// it: their wide form on NT-family systems, their narrow form (the system code page)
// elsewhere, as the platform identifier of the system layer says. Texts are UTF-8.
#pragma once

#include <string>

#include "platform/win32_common/windows_bridge.h"

namespace platform::win32 {

// Whether the wide calls are used: the platform identifier is that of the NT family.
bool UsesWideCalls();

// Sets the text of `window`: its caption, or what a control shows.
void SetNativeText(::HWND window, const std::string& text);
// The text `window` holds; empty when it holds none.
std::string NativeText(::HWND window);

// The system's message box, with no owner; its result (IDOK, IDYES, IDNO, ...).
int ShowNativeMessageBox(const std::string& text, const std::string& caption, UINT style);

// Appends a separator or a text item to a native menu.
void AppendNativeMenuItem(::HMENU menu, UINT flags, UINT_PTR id, const std::string& text);

// Runs the dialog of template `templateId` of the program's resources modally, with
// `procedure` given `parameter` at WM_INITDIALOG; the result EndDialog was given, or -1
// when the dialog cannot be made.
::INT_PTR RunNativeDialog(UINT templateId, ::HWND owner, DLGPROC procedure, ::LPARAM parameter);

}  // namespace platform::win32
