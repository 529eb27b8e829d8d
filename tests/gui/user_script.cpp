/*
 * Works through a queue of user steps with single-shot timers, one poll at a time. A poll looks
 * for the front step's widget; if it is missing the poll is repeated, otherwise the step leaves
 * the queue, the next poll is set and the step acts. The finders look among the windows Qt has
 * open, and the input helpers send mouse and key events straight to a widget. The screenshot and
 * the clipping check both reckon with a bold caption in a title bar that Qt itself does not draw.
 */
#include "tests/gui/user_script.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QtTest/QTest>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/qt/qt_static_text.h"
#include "res/dialog_templates.h"

namespace gui {
namespace {

// Together with kPatience this sets the longest wait for a step: 6000 polls of 10 ms are 60
// seconds, so a change to one alters that time.
constexpr int kPollMs = 10;
// About a minute of polls; far more than any step needs.
constexpr int kPatience = 6000;
constexpr int kTitleBarHeight = 24;
constexpr int kTitleIconSize = 16;
// What a window manager's title bar takes beside the caption: its icon and buttons.
constexpr int kTitleBarButtonsRoom = 96;

bool Showing(const QWidget* widget) { return widget->isVisible(); }

// Gives, for example, QPushButton "Next". The middle piece is a std::string because two plain
// character pointers cannot be added.
std::string Describe(const QWidget* control, const QString& text) {
  return control->metaObject()->className() + std::string(" \"") + text.toStdString() + "\"";
}

// The window's icon and caption, as a window manager draws them above the window.
void DrawTitleBar(QPainter& painter, const QWidget& window) {
  // With a bar of 24 and an icon of 16 this is 4: the icon covers 6 to 22 across, and the caption
  // starts at 28.
  const int iconAt = (kTitleBarHeight - kTitleIconSize) / 2;
  painter.drawPixmap(iconAt + 2, iconAt,
                     window.windowIcon().pixmap(kTitleIconSize, kTitleIconSize));
  QFont titleFont = window.font();
  titleFont.setBold(true);
  painter.setFont(titleFont);
  painter.setPen(Qt::white);
  painter.drawText(QRect(kTitleBarHeight + 4, 0, window.width(), kTitleBarHeight),
                   Qt::AlignVCenter | Qt::AlignLeft, window.windowTitle());
}

}  // namespace

// The first visible match is returned, so dialogs showing at the same time are told apart only if
// their captions differ.
TemplateDialog* ShowingDialog(unsigned templateId) {
  const resources::DialogTemplate* layout = resources::FindDialog(templateId);
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* dialog = dynamic_cast<TemplateDialog*>(window);
    if (dialog != nullptr && Showing(dialog) &&
        dialog->windowTitle() == QString::fromUtf8(layout->caption)) {
      return dialog;
    }
  }
  return nullptr;
}

QMessageBox* ShowingMessageBox(const std::string& caption) {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(window);
    if (box != nullptr && Showing(box) && box->windowTitle() == QString::fromStdString(caption)) {
      return box;
    }
  }
  return nullptr;
}

// The cast gives null when no popup is open and also when the open one is not a menu, such as a
// combo box's list.
QWidget* ShowingMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

void UserScript::Then(std::string what, Find find, Act act) {
  steps_.push_back({std::move(what), std::move(find), std::move(act)});
}

// The downcast in the action is sound because this step's finder returns nothing but a
// TemplateDialog.
void UserScript::ThenInDialog(unsigned templateId, std::function<void(TemplateDialog&)> act) {
  Then(
      "dialog " + std::to_string(templateId), [templateId] { return ShowingDialog(templateId); },
      [act = std::move(act)](QWidget* found) { act(*static_cast<TemplateDialog*>(found)); });
}

// The caption is copied into the finder, which runs long after this call has returned.
void UserScript::ThenInMessageBox(const std::string& caption,
                                  std::function<void(QMessageBox&)> act) {
  Then(
      "message box \"" + caption + "\"", [caption] { return ShowingMessageBox(caption); },
      [act = std::move(act)](QWidget* found) { act(*static_cast<QMessageBox*>(found)); });
}

// Starts one chain of polls. A second call while it runs would start another chain over the same
// queue.
void UserScript::Play() { PollLater(); }

void UserScript::PollLater() {
  // `timers_` is the timer's context object: once it is destroyed a pending poll is dropped, so
  // the lambda cannot reach a script that is gone.
  QTimer::singleShot(kPollMs, &timers_, [this] { Poll(); });
}

void UserScript::Poll() {
  // No timer is set again here, so steps added after the queue ran dry wait for another Play().
  if (steps_.empty()) return;
  QWidget* found = steps_.front().find();
  if (found == nullptr) {
    // Counts the vain polls of the current step alone. Aborting is the way out because a modal
    // loop may be waiting for the very step that cannot come.
    if (++polledInVain_ > kPatience) {
      std::fprintf(stderr, "user script: gave up waiting for %s\n", steps_.front().what.c_str());
      std::abort();
    }
    PollLater();
    return;
  }
  polledInVain_ = 0;
  // The step is moved out and removed before it acts, so polls in a nested loop see the next step
  // at the front, while this local keeps the running action alive. Finished() is therefore already
  // true inside the last action.
  Step step = std::move(steps_.front());
  steps_.pop_front();
  // The next poll is due before the step acts: the act may enter a loop that lasts until
  // a later step ends it.
  PollLater();
  step.act(found);
}

void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

void Click(TemplateDialog& dialog, int controlId) { Click(dialog.Control(controlId)); }

// The box must have been given this button, since button() returns null for one it lacks.
void Click(QMessageBox& box, QMessageBox::StandardButton button) { Click(box.button(button)); }

void TypeOver(TemplateDialog& dialog, int controlId, const QString& text) {
  QWidget* edit = dialog.Control(controlId);
  Click(edit);
  // With the old text selected, the first typed key replaces it. An empty `text` sends no key and
  // leaves the old text in place.
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(edit, text);
}

std::filesystem::path SaveScreenshot(QWidget* window, const std::string& name) {
  const QPixmap client = window->grab();
  // A popup menu has no title bar.
  const bool titled = !window->windowTitle().isEmpty();
  const int titleBarHeight = titled ? kTitleBarHeight : 0;
  // Leaves a one-pixel frame at the left, right and bottom: a titled window of 400x300 becomes
  // 402x325, an untitled one 402x301.
  QPixmap shot(client.width() + 2, client.height() + titleBarHeight + 1);
  shot.fill(QColor(0x2d, 0x4a, 0x78));
  QPainter painter(&shot);
  if (titled) DrawTitleBar(painter, *window);
  painter.drawPixmap(1, titleBarHeight, client);
  painter.end();

  // A run in one font of several saves its own, in the folder its environment names.
  const char* folderForRun = std::getenv("TCI_SCREENSHOT_FOLDER");
  const std::filesystem::path folder =
      folderForRun != nullptr ? folderForRun : TCI_SCREENSHOT_FOLDER;
  std::filesystem::create_directories(folder);
  const std::filesystem::path path = folder / (name + ".png");
  shot.save(QString::fromStdString(path.string()), "PNG");
  return path;
}

std::vector<std::string> ClippedTexts(QWidget* window) {
  std::vector<std::string> clipped;
  const QString caption = window->windowTitle();
  if (!caption.isEmpty()) {
    QFont titleFont = window->font();
    titleFont.setBold(true);
    const int needed = QFontMetrics(titleFont).horizontalAdvance(caption);
    // A window 400 wide leaves 304 for the caption, measured in bold as DrawTitleBar draws it.
    const int room = window->width() - kTitleBarButtonsRoom;
    if (needed > room) {
      clipped.push_back("caption \"" + caption.toStdString() + "\" needs " +
                        std::to_string(needed) + " in " + std::to_string(room));
    }
  }
  for (QWidget* control : window->findChildren<QWidget*>()) {
    // Controls that are hidden, themselves or through a parent, clip nothing the user can see.
    if (!control->isVisible()) continue;
    QString text;
    QRect room;
    int flags = Qt::AlignLeft | Qt::AlignTop;
    if (auto* staticText = dynamic_cast<platform::qt::StaticText*>(control)) {
      text = staticText->text();
      room = staticText->contentsRect();
      if (staticText->wraps()) flags |= Qt::TextWordWrap;
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
      text = button->text();
      QStyleOptionButton option;
      option.initFrom(button);
      option.text = text;
      // The style tells how much of the button is left for text inside its borders, which is less
      // than the whole widget.
      room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
      // The ampersand that marks a shortcut is not drawn as a character, so it must not count
      // towards the width.
      flags |= Qt::TextShowMnemonic;
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
      text = label->text();
      room = label->contentsRect();
      if (label->wordWrap()) flags |= Qt::TextWordWrap;
    }
    // Controls of other kinds, such as edit boxes, never set `text` and are passed over here.
    if (text.isEmpty()) continue;
    const QRect needed = QFontMetrics(control->font()).boundingRect(room, flags, text);
    if (needed.width() > room.width() || needed.height() > room.height()) {
      clipped.push_back(Describe(control, text) + " needs " + std::to_string(needed.width()) + "x" +
                        std::to_string(needed.height()) + " in " + std::to_string(room.width()) +
                        "x" + std::to_string(room.height()));
    }
  }
  return clipped;
}

}  // namespace gui
