// Only the Win32 interface backend's answers to interface_backend.h.
#include "platform/win32_dialogs/win32_interface.h"

#include <string>

#include "platform/base/terminal_text.h"
#include "platform/common/window.h"
#include "platform/win32_common/windows_bridge.h"
#include "platform/win32_dialogs/win32_cursor.h"
#include "platform/win32_dialogs/win32_dialog.h"
#include "platform/win32_dialogs/win32_event_pump.h"
#include "platform/win32_dialogs/win32_paint.h"
#include "platform/win32_dialogs/win32_text.h"

namespace platform {

// The hook is swapped while the member is initialised, so the one that was there before is kept
// for the destructor. Where two of these objects overlap, the later must go first, or a replaced
// hook comes back in the wrong order.
Win32Interface::Win32Interface() : replacedHook_(SetBusyHook(&win32::PumpMessages)) {
  ::InitCommonControls();
}

Win32Interface::~Win32Interface() { SetBusyHook(replacedHook_); }

Outcome Win32Interface::ShowMessage(const std::string& text, const std::string& caption,
                                    UINT style) {
  return {win32::ShowNativeMessageBox(text, caption, style), true};
}

Outcome Win32Interface::RunModal(CDialog& dialog) {
  if (win32::RunDialog(dialog) == -1) {
    PrintNotice("dialog " + std::to_string(dialog.TemplateId()) + " cannot be shown (error " +
                std::to_string(::GetLastError()) + ")");
  }
  // The answer is read from the model, not from RunDialog's return value. A dialog whose window
  // could not be made has not ended, so it is ended here as cancelled, and false marks it
  // unanswered.
  if (!dialog.HasEnded()) {
    dialog.EndDialog(IDCANCEL);
    return {IDCANCEL, false};
  }
  return {dialog.Result(), true};
}

void Win32Interface::WindowTextChanged(HWND window) {
  win32::ShowText(window);
  // Pumped after the text is set, so that its repaint can go out now; within 50 ms of the last
  // pump it waits for a later one. Dialog handlers such as OnPaint may run inside this call.
  win32::PumpMessages();
}

void Win32Interface::WindowEnabledChanged(HWND window) {
  if (window->isDialog) return;
  if (::HWND native = win32::NativeWindowOf(window)) ::EnableWindow(native, window->enabled);
}

void Win32Interface::CursorChanged(HCURSOR cursor) { win32::ShowProgramCursor(cursor); }

void Win32Interface::DialogEnded(CDialog& dialog) { win32::EndNativeDialog(dialog); }

HDC Win32Interface::BeginPaint(HWND window) { return win32::BeginNativePaint(window); }

void Win32Interface::EraseIconBackground(HDC context) { win32::EraseNativeIconBackground(context); }

BOOL Win32Interface::DrawIcon(HDC context, int x, int y, HICON icon) {
  return win32::DrawNativeIcon(context, x, y, icon);
}

// The context is deleted here, so each one BeginPaint gave comes here once and is not used
// afterwards.
void Win32Interface::EndPaint(HDC context) { win32::EndNativePaint(context); }

}  // namespace platform
