// Whether each text of a window fits the control that shows it, measured with the font the
// control draws with: a text that needs more room than its control has is cut off on screen.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/windows_bridge.h"

namespace gui {

// The font of the dialogs the program makes from its templates: MS Shell Dlg, 8 points.
HFONT CreateTemplateFont();
// The font Windows draws message boxes with.
HFONT CreateMessageBoxFont();

// Whether the client area of `dialog` is `widthUnits` by `heightUnits` dialog units of
// `font`, as a dialog laid out (and drawn) with that font is; `detail` says the sizes.
bool LaidOutWith(HWND dialog, HFONT font, int widthUnits, int heightUnits, std::string& detail);

// One line for each static text, button and edit box of `dialog` whose text, drawn with
// `font` as that kind of control draws it, needs more room than its client rectangle has.
std::vector<std::string> ClippedTexts(HWND dialog, HFONT font);

}  // namespace gui
