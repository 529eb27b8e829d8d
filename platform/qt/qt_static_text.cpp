// Only the painting of the Qt backend's static text control.
#include "platform/qt/qt_static_text.h"

#include <QPainter>
#include <QPalette>
#include <QTextOption>

namespace platform::qt {

StaticText::StaticText(const QString& text, bool wraps, bool sunken, QWidget* parent)
    : QFrame(parent), text_(text), wraps_(wraps) {
  // Otherwise QFrame's default, no frame, stays, and the text gets the whole widget.
  if (sunken) setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

void StaticText::setText(const QString& text) {
  // An equal text schedules no repaint.
  if (text == text_) return;
  text_ = text;
  update();
}

void StaticText::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  // contentsRect() leaves out the frame, so text too long or too tall is cut off before it can
  // paint over it.
  painter.setClipRect(contentsRect());
  // An enabled control keeps the Active colour even while its window is inactive.
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  QTextOption option(Qt::AlignLeft | Qt::AlignTop);
  option.setWrapMode(wraps_ ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  painter.drawText(QRectF(contentsRect()), text_, option);
}

}  // namespace platform::qt
