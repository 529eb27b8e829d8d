// The standard icons of the message boxes, drawn with QPainter.
#include "platform/qt/qt_box_icons.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

#include "platform/ui.h"

namespace platform::qt {
namespace {

// Paints a message box's icon on a transparent pixmap: BoxIcon takes the icon bits out of the
// style, and one of three functions draws the shape. Their coordinates lie in a 32 by 32 square at
// every screen scale, since the pixmap carries the pixel ratio. Each sets its own pen and brush,
// so none relies on what the painter held before.
constexpr int kSize = 32;
constexpr UINT kIconMask = 0xF0;

void DrawError(QPainter& painter) {
  painter.setPen(QPen(QColor(0x8b, 0x00, 0x00), 1));
  painter.setBrush(QColor(0xe8, 0x11, 0x23));
  // The disc spans 1.5 to 30.5; half the one-pixel pen widens it to 1 and 31, still inside the
  // square.
  painter.drawEllipse(QRectF(1.5, 1.5, 29, 29));
  painter.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(10.5, 10.5), QPointF(21.5, 21.5));
  painter.drawLine(QPointF(21.5, 10.5), QPointF(10.5, 21.5));
}

void DrawWarning(QPainter& painter) {
  const QPolygonF triangle({QPointF(16, 2), QPointF(30.5, 29), QPointF(1.5, 29)});
  painter.setPen(QPen(QColor(0x80, 0x60, 0x00), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(QColor(0xff, 0xd2, 0x00));
  painter.drawPolygon(triangle);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  painter.drawRoundedRect(QRectF(14.5, 10, 3, 11), 1.5, 1.5);
  painter.drawEllipse(QRectF(14.5, 23, 3, 3));
}

void DrawInformation(QPainter& painter) {
  painter.setPen(QPen(QColor(0x00, 0x3c, 0x8c), 1));
  painter.setBrush(QColor(0x1e, 0x6e, 0xdc));
  painter.drawEllipse(QRectF(1.5, 1.5, 29, 29));
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  painter.drawEllipse(QRectF(14, 7, 4, 4));
  painter.drawRoundedRect(QRectF(14, 13, 4, 12), 1, 1);
}

}  // namespace

QPixmap BoxIcon(UINT style, qreal ratio) {
  // MB_YESNO | MB_ICONWARNING is 0x34, which leaves 0x30, the warning icon.
  const UINT icon = style & kIconMask;
  if (icon != MB_ICONERROR && icon != MB_ICONWARNING && icon != MB_ICONINFORMATION) return {};
  QPixmap pixmap(static_cast<int>(kSize * ratio), static_cast<int>(kSize * ratio));
  pixmap.setDevicePixelRatio(ratio);
  // A new pixmap's pixels are undefined, so those around the shape must be cleared.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  if (icon == MB_ICONERROR) {
    DrawError(painter);
  } else if (icon == MB_ICONWARNING) {
    DrawWarning(painter);
  } else {
    DrawInformation(painter);
  }
  return pixmap;
}

}  // namespace platform::qt
