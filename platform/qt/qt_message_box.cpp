// Only the Qt message box shown for MessageBoxA and MessageBoxW.
#include "platform/qt/qt_message_box.h"

#include <QEventLoop>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QScreen>
#include <QSizePolicy>
#include <QSpacerItem>
#include <QString>
#include <algorithm>

#include "platform/ui.h"

namespace platform::qt {
namespace {

constexpr UINT kButtonsMask = 0xF;
constexpr UINT kIconMask = 0xF0;
// The title bar's icon and buttons, beside its caption.
constexpr int kTitleBarRoom = 96;

QMessageBox::Icon IconOf(UINT style) {
  switch (style & kIconMask) {
    case MB_ICONERROR:
      return QMessageBox::Critical;
    case MB_ICONWARNING:
      return QMessageBox::Warning;
    case MB_ICONINFORMATION:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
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
  QMessageBox box(IconOf(style), QString::fromStdString(caption), QString::fromStdString(text),
                  yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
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
