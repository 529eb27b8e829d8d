// Only the Qt dialog that shows one of the platform layer's dialogs from its template.
#pragma once

#include <QDialog>
#include <map>

#include "platform/framework.h"
#include "platform/ui.h"
#include "res/dialog_templates.h"

class QCloseEvent;
class QContextMenuEvent;
class QEvent;

namespace platform::qt {

// A dialog built from `layout`, of fixed size, its controls placed in pixels from their
// dialog units; each control with an id shows the dialog window's control of that id. How
// its buttons, keys and system menu reach the CDialog: docs/PLATFORM.md.
class TemplateDialog final : public QDialog {
 public:
  // `owner` is the dialog shown for the window's owner, or null: this one is centred on it,
  // kept above it, and blocks it while it shows. A dialog without owner blocks no other
  // window, as on Windows.
  TemplateDialog(const resources::DialogTemplate& layout, CDialog& dialog, QWidget* owner);

  // Shows the dialog and returns once it is finished.
  void RunUntilFinished();

  // The widget of control `id`; null for one the template does not have.
  QWidget* Control(int id) const;

  // Shows the text, or the enabled state, that `window` (the dialog or one of its
  // controls) holds now.
  void ShowText(HWND window);
  // A control disabled is drawn greyed; the dialog itself, as Windows does, takes no
  // input while disabled but keeps its look, so that the owner of an open dialog shows
  // its controls as they are.
  void ShowEnabled(HWND window);
  bool TakesInput() const { return takesInput_; }
  // Shows the icons the dialog's window holds; called once the dialog is initialised.
  void ShowIcons();
  // Gives the focus to the first control with a tab stop, as Windows does when
  // OnInitDialog returns TRUE.
  void FocusFirstTabStop();
  // Closes the Qt dialog once the CDialog has ended.
  void Finish();

  // The system-menu command that closes a window, as Windows numbers it.
  static constexpr UINT kCloseCommand = 0xF060;

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* MakeControl(const resources::ControlTemplate& control);
  void ShowSystemMenu(const QPoint& at);
  bool CanCancel() const;

  CDialog& dialog_;
  bool takesInput_ = true;
  std::map<int, QWidget*> controls_;
  QWidget* firstTabStop_ = nullptr;
};

}  // namespace platform::qt
