// Only the Qt message box shown for MessageBoxA and MessageBoxW.
#include "platform/qt/qt_message_box.h"

#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSizePolicy>
#include <QSpacerItem>
#include <QString>
#include <algorithm>

#include "platform/qt/qt_box_icons.h"
#include "platform/qt/qt_dialog_units.h"
#include "platform/ui.h"
#include "res/dialog_templates.h"
#include "res/resource.h"

namespace platform::qt {
namespace {

constexpr UINT kButtonsMask = 0xF;
// The title bar's icon and buttons, beside its caption.
constexpr int kTitleBarRoom = 96;

// The face of the program's dialogs, which Windows gives its message boxes too.
QFont DialogsFont() {
  const resources::DialogTemplate* installer = resources::FindDialog(IDD_INSTALLER_DIALOG);
  return DialogFont(installer->fontName, installer->fontPointSize);
}

// As Windows draws a box: its standard icon, and buttons that carry only their words,
// centred below the text.
void LookAsOnWindows(QMessageBox& box, UINT style) {
  box.setFont(DialogsFont());
  box.setIconPixmap(BoxIcon(style, box.devicePixelRatioF()));
  for (QAbstractButton* button : box.buttons()) button->setIcon(QIcon());
  if (auto* buttons = box.findChild<QDialogButtonBox*>()) buttons->setCenterButtons(true);
}

// Makes the box wide enough for its caption, as Windows sizes its boxes: the caption's
// width in a bold face, and room for the title bar's icon and buttons, within three
// quarters of the screen.
void MakeRoomForCaption(QMessageBox& box) {
  QFont titleFont = box.font();
  titleFont.setBold(true);
  const int wanted = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + kTitleBarRoom;
  const int widest = box.screen()->availableGeometry().width() * 3 / 4;
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr) return;
  grid->addItem(
      new QSpacerItem(std::min(wanted, widest), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
      grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace

int ShowMessageBox(const std::string& text, const std::string& caption, UINT style) {
  const bool yesNo = (style & kButtonsMask) == MB_YESNO;
  QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption),
                  QString::fromStdString(text),
                  yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
  LookAsOnWindows(box, style);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(yesNo ? QMessageBox::Yes : QMessageBox::Ok);
  box.setWindowModality((style & MB_TASKMODAL) != 0 ? Qt::ApplicationModal : Qt::NonModal);
  MakeRoomForCaption(box);

  // A loop of its own rather than exec(), which would make every box modal.
  QEventLoop loop;
  QObject::connect(&box, &QMessageBox::finished, &loop, &QEventLoop::quit);
  box.show();
  if ((style & MB_SETFOREGROUND) != 0) {
    box.raise();
    box.activateWindow();
  }
  loop.exec();

  switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes:
      return IDYES;
    case QMessageBox::No:
      return IDNO;
    default:
      return yesNo ? IDNO : IDOK;
  }
}

}  // namespace platform::qt
