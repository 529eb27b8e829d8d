// Only the dialog font and dialog units of the Qt backend: a template's font and geometry
// turned into Qt's, the way Windows converts them.
#pragma once

#include <QFont>
#include <QRect>

namespace platform::qt {

// The dialog base units of a font, in pixels: x is the average width of its letters, y its
// height. A dialog unit is x / 4 pixels across and y / 8 pixels down.
struct DialogBaseUnits {
  int x;
  int y;
};

// As Windows measures them, in the font that draws the text: x from the width of "A" to "Z"
// and "a" to "z" (that width / 26, rounded up over 2), y the height of one line of text as
// it is drawn, so that a template's line of eight dialog units holds it in every font.
DialogBaseUnits BaseUnitsOf(const QFont& font);

// A rectangle given in dialog units, in pixels: each value converted alone and rounded to
// the nearest pixel, as MapDialogRect does.
QRect ToPixels(const DialogBaseUnits& units, int x, int y, int width, int height);

// The font a template names at its point size. "MS Shell Dlg" is a name Windows resolves to
// its dialog font (Tahoma for dialogs with the shell-font style); sans fonts of the same
// build stand in for it when the named one is missing.
QFont DialogFont(const char* name, int pointSize);

}  // namespace platform::qt
