// Only the reading of the program's icon resource into a Qt icon.
#include "platform/qt/qt_icon.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

#include "platform/common/window.h"
#include "res/dialog_templates.h"
#include "res/resource.h"

namespace platform::qt {
namespace {

// Decodes the icon file held in memory into a QIcon, one pixmap for each image that can be read,
// and maps icon handles to it. IconFor asks ApplicationIcon, which decodes on its first call and
// keeps the result; null and other resources give an empty icon.
QIcon ReadApplicationIcon() {
  const resources::IconFile file = resources::ApplicationIcon();
  // Wraps the resource bytes without copying them, so they must stay valid until the reader is
  // done.
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(file.bytes),
                                             static_cast<qsizetype>(file.size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "ico");
  QIcon icon;
  for (int image = 0; image < reader.imageCount(); ++image) {
    if (!reader.jumpToImage(image)) break;
    const QImage read = reader.read();
    if (!read.isNull()) icon.addPixmap(QPixmap::fromImage(read));
  }
  return icon;
}

}  // namespace

const QIcon& ApplicationIcon() {
  static const QIcon icon = ReadApplicationIcon();
  return icon;
}

QIcon IconFor(HICON icon) {
  return icon != nullptr && icon->resourceId == IDR_MAINFRAME ? ApplicationIcon() : QIcon();
}

}  // namespace platform::qt
