// Whether each text of a window fits the control that shows it, measured with the font the
// control draws with: a text that needs more room than its control has is cut off on screen.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/win32_common/windows_bridge.h"

namespace gui {

// A font of this helper's own, deleted when it goes.
struct FontDeleter {
  void operator()(HFONT font) const { DeleteObject(font); }
};
using Font = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

// The font of the dialogs the program makes from its templates: MS Shell Dlg, 8 points.
Font CreateTemplateFont();
// The font Windows draws message boxes with.
Font CreateMessageBoxFont();

// Whether the client area of `dialog` is `widthUnits` by `heightUnits` dialog units of
// `font`, as a dialog laid out (and drawn) with that font is; `detail` says the sizes.
bool LaidOutWith(HWND dialog, HFONT font, int widthUnits, int heightUnits, std::string& detail);

// A control whose text is cut off: its number, and a line saying its text and the sizes.
struct ClippedText {
  int id;
  std::string description;
};

// Each static text, button and edit box of `dialog` whose text, drawn with `font` as that
// kind of control draws it, needs more room than its client rectangle has.
std::vector<ClippedText> ClippedTexts(HWND dialog, HFONT font);

}  // namespace gui
