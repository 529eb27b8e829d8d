// Only the Qt interface backend: Qt's application object, the dialogs and message boxes
// it shows, and the rendering hooks.
#include "platform/qt/qt_interface.h"

#include <QCursor>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>

#include "platform/common/window.h"
#include "platform/framework.h"
#include "platform/qt/qt_application.h"
#include "platform/qt/qt_dialog.h"
#include "platform/qt/qt_event_pump.h"
#include "platform/qt/qt_message_box.h"
#include "res/dialog_templates.h"

namespace platform {

// Shows dialogs and message boxes through Qt and carries changes of window state to them. RunModal
// keeps a dialog in shown_ while it runs; the hooks for text, enabled state and end look there and
// pass over windows not found. The first text change since a flush shows at once, later ones wait
// in changedTexts_ for the next flush. The application object must be made before the rest uses
// Qt.
QtInterface::QtInterface(WindowSystemUnreachable unreachable) {
  qt::MakeApplication(unreachable);
  // Between two dialogs no window may be showing; that is no reason to end the program.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  replacedHook_ = SetBusyHook(&qt::PumpEvents);
  qt::SetBeforePump([this] { ShowChangedTexts(); });
}

QtInterface::~QtInterface() {
  // The pump's function holds this object; once it is null, a call still queued by
  // RunBeforePumpSoon does nothing.
  qt::SetBeforePump(nullptr);
  SetBusyHook(replacedHook_);
  if (waitCursorShown_) QGuiApplication::restoreOverrideCursor();
}

Outcome QtInterface::ShowMessage(const std::string& text, const std::string& caption, UINT style) {
  ShowChangedTexts();
  return {qt::ShowMessageBox(text, caption, style), true};
}

Outcome QtInterface::RunModal(CDialog& dialog) {
  const resources::DialogTemplate* layout = resources::FindDialog(dialog.TemplateId());
  if (layout == nullptr) {
    std::fprintf(stderr, "tolvanConfigInstaller: no dialog template %u\n", dialog.TemplateId());
    dialog.EndDialog(IDCANCEL);
    return {IDCANCEL, false};
  }
  const HWND window = dialog.GetSafeHwnd();
  qt::TemplateDialog shown(*layout, dialog, ShownDialog(window->owner));
  // Entered before the dialog initialises, so that texts and states set there reach the widgets.
  shown_[window] = &shown;
  dialog.InitialiseForBackend();
  ShowChangedTexts();
  shown.ShowIcons();
  shown.FocusFirstTabStop();
  // A dialog ended during initialisation is not shown: its loop would wait for a finish already
  // past.
  if (!dialog.HasEnded()) shown.RunUntilFinished();
  // Empties the queue while the window is still registered, so that no handle to it stays behind.
  ShowChangedTexts();
  shown_.erase(window);
  return {dialog.Result(), true};
}

void QtInterface::WindowTextChanged(HWND window) {
  const auto holds = [window](const std::vector<HWND>& windows) {
    return std::find(windows.begin(), windows.end(), window) != windows.end();
  };
  if (qt::TemplateDialog* shown = ShownDialog(window)) {
    // With texts a, b and c set between two flushes, a shows at once, b queues the window and c
    // finds it queued; the flush shows only c, as ShowText reads the current text.
    if (!holds(shownSincePump_)) {
      shown->ShowText(window);
      shownSincePump_.push_back(window);
    } else if (!holds(changedTexts_)) {
      if (changedTexts_.empty()) qt::RunBeforePumpSoon();
      changedTexts_.push_back(window);
    }
  }
  qt::PumpEvents();
}

void QtInterface::ShowChangedTexts() {
  for (const HWND window : changedTexts_) {
    if (qt::TemplateDialog* shown = ShownDialog(window)) shown->ShowText(window);
  }
  changedTexts_.clear();
  shownSincePump_.clear();
}

void QtInterface::WindowEnabledChanged(HWND window) {
  if (qt::TemplateDialog* shown = ShownDialog(window)) shown->ShowEnabled(window);
}

void QtInterface::CursorChanged(HCURSOR cursor) {
  const bool wait = cursor != nullptr && cursor->shape == CursorShape::Wait;
  // Qt stacks override cursors, so the flag keeps one push to one pop.
  if (wait && !waitCursorShown_) {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  } else if (!wait && waitCursorShown_) {
    QGuiApplication::restoreOverrideCursor();
  }
  waitCursorShown_ = wait;
}

void QtInterface::DialogEnded(CDialog& dialog) {
  if (qt::TemplateDialog* shown = ShownDialog(dialog.GetSafeHwnd())) shown->Finish();
}

qt::TemplateDialog* QtInterface::ShownDialog(HWND window) const {
  if (window == nullptr) return nullptr;
  // A control is found through its parent, as shown_ is keyed by dialog windows.
  const auto found = shown_.find(window->isDialog ? window : window->parent);
  return found == shown_.end() ? nullptr : found->second;
}

}  // namespace platform
