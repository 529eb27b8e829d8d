// The Win32 interface backend: the platform layer's dialogs shown by the Win32 dialog
// manager from the templates in the program's resources, message boxes as the system's,
// the wait cursor, and the windows kept answering while the run holds the one thread. No
// SDK type appears here; the program's entry makes it through window_backend.h.
#pragma once

#include "platform/common/interface_backend.h"
#include "platform/system.h"

namespace platform {

class Win32Interface final : public InterfaceBackend {
 public:
  // Readies the common controls for the dialogs, and sets the system layer's busy hook to
  // the message pump, so that long copies and scans keep the windows answering.
  Win32Interface();
  // Puts back the busy hook it replaced.
  ~Win32Interface() override;
  Win32Interface(const Win32Interface&) = delete;
  Win32Interface& operator=(const Win32Interface&) = delete;

  bool IsScripted() const override { return false; }

  // The system's message box, with no owner, as the user answers it; always answered.
  Outcome ShowMessage(const std::string& text, const std::string& caption, UINT style) override;
  // Runs the dialog with the dialog manager (win32_dialog.h) and returns once it has
  // ended. A dialog that cannot be made from its template is cancelled, unanswered.
  Outcome RunModal(CDialog& dialog) override;

  // Shows the new text of a shown dialog's control (or caption), then lets waiting
  // messages through at a bounded rate, so that the status line follows the run.
  void WindowTextChanged(HWND window) override;
  // Shows a control's new state. A dialog's own state is the dialog manager's: it disables
  // the owner of a modal dialog itself, and enables it before the dialog goes, so that the
  // owner is activated again.
  void WindowEnabledChanged(HWND window) override;
  // The wait cursor over every window of the program while it is set.
  void CursorChanged(HCURSOR cursor) override;
  void DialogEnded(CDialog& dialog) override;

  HDC BeginPaint(HWND window) override;
  void EraseIconBackground(HDC context) override;
  BOOL DrawIcon(HDC context, int x, int y, HICON icon) override;
  void EndPaint(HDC context) override;

 private:
  BusyHook replacedHook_;
};

}  // namespace platform
