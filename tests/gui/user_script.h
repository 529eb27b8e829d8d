// Plays the user at the program's real Qt widgets. The program's dialogs and message boxes
// run modal loops of their own on the one thread, deep inside the installation run, so the
// user's steps are played from timers that those loops run: each step waits until the
// window it needs is showing, then acts on it. Also finds the program's windows, and
// saves and checks what they show.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QWidget>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/qt/qt_dialog.h"

namespace gui {

using platform::qt::TemplateDialog;

// The program's dialog of template `templateId` now showing, found by its caption; null
// when none is.
TemplateDialog* ShowingDialog(unsigned templateId);
// The message box with this caption now showing, or null.
QMessageBox* ShowingMessageBox(const std::string& caption);
// The popup menu now open, or null.
QWidget* ShowingMenu();

class UserScript {
 public:
  using Find = std::function<QWidget*()>;
  using Act = std::function<void(QWidget*)>;

  // The next thing the user does, once `find` gives a widget: `act` on it. `what` names
  // the step in the report of a step that never came.
  void Then(std::string what, Find find, Act act);
  // The user waits for the dialog of `templateId`, then acts on it.
  void ThenInDialog(unsigned templateId, std::function<void(TemplateDialog&)> act);
  // The user waits for the message box with `caption`, then acts on it.
  void ThenInMessageBox(const std::string& caption, std::function<void(QMessageBox&)> act);

  // From now on, the program's event loops play the steps in order. A step that has not
  // come after about a minute of waiting is reported, and the test program ends.
  void Play();
  bool Finished() const { return steps_.empty(); }

 private:
  struct Step {
    std::string what;
    Find find;
    Act act;
  };
  void Poll();
  void PollLater();

  std::deque<Step> steps_;
  int polledInVain_ = 0;
  // The timers of the steps end with the script.
  QObject timers_;
};

// What the user does with the mouse and keyboard.
void Click(QWidget* widget);
void Click(TemplateDialog& dialog, int controlId);
void Click(QMessageBox& box, QMessageBox::StandardButton button);
// Selects all the text of the edit box and types `text` over it.
void TypeOver(TemplateDialog& dialog, int controlId, const QString& text);

// Saves what `window` shows, under a drawn title bar with its icon and caption, as
// NAME.png in the build's screenshot folder (the run's own when TCI_SCREENSHOT_FOLDER names
// one); returns the file's path.
std::filesystem::path SaveScreenshot(QWidget* window, const std::string& name);

// The texts of `window` that do not fit their place: each static text and label, word
// wrapped where the control wraps, each button's text within its face, and the caption in
// a title bar as wide as the window. Empty when every text shows whole.
std::vector<std::string> ClippedTexts(QWidget* window);

}  // namespace gui
