// The installer with its window, answered by a stand-in for the user instead of a person:
// Yes in the installer dialog, OK to the proposed destination, OK to the final box, each
// the moment its window shows, so that no wait of the stand-in's own counts in the time.
// It is the program's own run with the Qt interface (on Qt's offscreen platform when
// QT_QPA_PLATFORM=offscreen), so that the window's cost can be timed beside the scripted
// run of the same scan. Ends with 0 once the installation ran to its end with every file
// copied, 1 otherwise.
// Usage: tci_window_run (started by the path of a copy of it beside the payload)
#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "app/installer_app.h"
#include "platform/common/interface_backend.h"
#include "platform/framework.h"
#include "platform/qt/qt_dialog.h"
#include "platform/qt/qt_interface.h"
#include "platform/system.h"
#include "support/process_end.h"

// The one application object, as the program has it.
InstallerApp theApp;

namespace {

// Presses the button a user presses in `window`: OK (Yes) in a dialog, OK in the final box.
// Any other box is answered No, or else OK; the run then fails its check.
void Answer(QWidget& window) {
  QAbstractButton* button = nullptr;
  if (auto* dialog = dynamic_cast<platform::qt::TemplateDialog*>(&window)) {
    button = qobject_cast<QAbstractButton*>(dialog->Control(platform::IDOK));
  } else if (auto* box = qobject_cast<QMessageBox*>(&window)) {
    button = box->windowTitle() != "Congratulations" ? box->button(QMessageBox::No) : nullptr;
    if (button == nullptr) button = box->button(QMessageBox::Ok);
  }
  if (button != nullptr) button->click();
}

// Answers each window as it shows, once its showing is done: the answer may run the whole
// installation, inside the dialog's modal loop.
class StandInUser final : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      QPointer<QWidget> window = static_cast<QWidget*>(watched);
      if (window->isWindow()) {
        QTimer::singleShot(0, this, [window] {
          if (window != nullptr && window->isVisible()) Answer(*window);
        });
      }
    }
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  platform::InitialiseCommandLine(argc, argv);
  platform::UseInterface(std::make_unique<platform::QtInterface>());
  SetUnattendedRun(false);
  StandInUser user;
  QApplication::instance()->installEventFilter(&user);
  platform::RunApplication();
  return theApp.RunOutcome() == ExitStatus::Installed ? 0 : 1;
}
