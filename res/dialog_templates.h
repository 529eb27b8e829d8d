// The dialog templates and the application icon of the resource script, as the build
// generates them from it: the one source of the dialogs' layout and texts for the
// backends that do not read compiled Windows resources.
#pragma once

#include <cstddef>

namespace resources {

enum class ControlKind { DefaultButton, Button, Text, Edit, Icon };

struct ControlTemplate {
  int id;  // -1 for a control without an id
  ControlKind kind;
  const char* text;         // UTF-8; for an icon, empty (see iconId)
  unsigned iconId;          // the icon resource an icon control names; 0 otherwise
  int x, y, width, height;  // dialog units
  unsigned long style;      // the window and control style bits the script gives
};

struct DialogTemplate {
  unsigned id;
  const char* caption;      // UTF-8
  int x, y, width, height;  // dialog units
  const char* fontName;
  int fontPointSize;
  unsigned long style;
  unsigned long exStyle;
  const ControlTemplate* controls;
  std::size_t controlCount;
};

// Dialog template `id`, or null when the script has none.
const DialogTemplate* FindDialog(unsigned id);

// The bytes of the icon group's .ico file.
struct IconFile {
  const unsigned char* bytes;
  std::size_t size;
};
IconFile ApplicationIcon();

}  // namespace resources
