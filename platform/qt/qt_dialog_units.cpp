// Only the dialog font and the conversion of dialog units to pixels for the Qt backend.
#include "platform/qt/qt_dialog_units.h"

#include <QFontMetrics>
#include <QString>
#include <QStringList>

namespace platform::qt {
namespace {

constexpr int kHorizontalDivisor = 4;
constexpr int kVerticalDivisor = 8;
constexpr int kLettersMeasured = 26;

// value * multiplier / divisor rounded to the nearest integer, halves away from zero, as
// Windows' MulDiv; every value here is at least 0.
int MulDiv(int value, int multiplier, int divisor) {
  return (2 * value * multiplier + divisor) / (2 * divisor);
}

}  // namespace

DialogBaseUnits BaseUnitsOf(const QFont& font) {
  const QFontMetrics metrics(font);
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // The height of a line as it is laid out and drawn: ascent() + descent(), each rounded
  // alone, can be a pixel less (Liberation Sans), and a line of text would not fit in the
  // eight dialog units that templates give it.
  const int lineHeight =
      metrics.boundingRect(QRect(), Qt::AlignLeft | Qt::AlignTop, letters).height();
  return {(metrics.horizontalAdvance(letters) / kLettersMeasured + 1) / 2, lineHeight};
}

QRect ToPixels(const DialogBaseUnits& units, int x, int y, int width, int height) {
  return QRect(MulDiv(x, units.x, kHorizontalDivisor), MulDiv(y, units.y, kVerticalDivisor),
               MulDiv(width, units.x, kHorizontalDivisor),
               MulDiv(height, units.y, kVerticalDivisor));
}

QFont DialogFont(const char* name, int pointSize) {
  QFont font;
  font.setFamilies({QString::fromUtf8(name), QStringLiteral("Tahoma"),
                    QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(pointSize);
  return font;
}

}  // namespace platform::qt
