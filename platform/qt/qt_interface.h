// The Qt interface backend: the platform layer's dialogs shown as Qt dialogs built from
// their templates, message boxes as Qt message boxes, the wait cursor, and the windows kept
// answering while the run holds the one thread. No Qt type appears here; the window
// module's entry point makes it (qt_window_backend.cpp).
#pragma once

#include <map>
#include <vector>

#include "platform/common/interface_backend.h"
#include "platform/common/window_backend.h"
#include "platform/system.h"

namespace platform {

namespace qt {
class TemplateDialog;
}

class QtInterface final : public InterfaceBackend {
 public:
  // Makes Qt's application object unless there is one already (it then lives as long as
  // the process; `unreachable` ends the program when its platform cannot start), and sets
  // the system layer's busy hook to the event pump, so that long copies and scans keep the
  // windows answering. Needs WindowSystemPresent().
  explicit QtInterface(WindowSystemUnreachable unreachable = nullptr);
  // Puts back the busy hook it replaced.
  ~QtInterface() override;
  QtInterface(const QtInterface&) = delete;
  QtInterface& operator=(const QtInterface&) = delete;

  bool IsScripted() const override { return false; }

  // The box as the user answers it; always answered.
  Outcome ShowMessage(const std::string& text, const std::string& caption, UINT style) override;
  // Builds the Qt dialog from the dialog's template, initialises the dialog, shows it
  // (centred on the dialog shown for its owner, if any) and returns once it has ended.
  // A dialog without a template cannot be shown: it is cancelled, unanswered.
  Outcome RunModal(CDialog& dialog) override;

  // Shows the new text of a shown dialog's control (or caption), then lets pending events
  // through at a bounded rate. A window's first new text since events were last let
  // through is shown at once; later ones are only noted, and the latest is shown just
  // before the events are let through (or the event loop runs), and before a dialog or
  // box opens or a dialog closes: a scan that sets the status line for every folder costs
  // a conversion or two a repaint, not one a folder, and the text shown is never behind
  // when it is painted.
  void WindowTextChanged(HWND window) override;
  void WindowEnabledChanged(HWND window) override;
  // The wait cursor over every window of the program while it is set; any other cursor
  // takes it away.
  void CursorChanged(HCURSOR cursor) override;
  void DialogEnded(CDialog& dialog) override;

 private:
  // The Qt dialog showing `window` or the dialog `window` belongs to; null when none does.
  qt::TemplateDialog* ShownDialog(HWND window) const;
  // Shows the texts noted since they were last shown, and starts a new interval.
  void ShowChangedTexts();

  std::map<HWND, qt::TemplateDialog*> shown_;
  // Windows of shown dialogs whose text was shown since events were last let through, and
  // those of them whose newer text is not shown yet. They live at least as long as their
  // dialog shows.
  std::vector<HWND> shownSincePump_;
  std::vector<HWND> changedTexts_;
  BusyHook replacedHook_;
  bool waitCursorShown_ = false;
};

}  // namespace platform
