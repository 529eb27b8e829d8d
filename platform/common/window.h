// The platform layer's own windows, icons, cursors and menus: what the handles of ui.h
// point to. For the interface backends and the tests only; the core never includes it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace platform {

class CDialog;

// An icon of the program's resources, by its resource number.
struct Icon {
  UINT resourceId;
};

enum class CursorShape { Arrow, Wait };

// One of the system's standard cursors.
struct Cursor {
  CursorShape shape;
};

struct MenuItem {
  UINT flags;        // MF_STRING or MF_SEPARATOR
  UINT_PTR id;       // the command it sends
  std::string text;  // UTF-8; empty for a separator
};

struct Menu {
  std::vector<MenuItem> items;
};

struct Window {
  bool isDialog = false;
  int id = 0;                 // the control id; 0 for a dialog
  HWND parent = nullptr;      // the dialog a control belongs to
  HWND owner = nullptr;       // the window a dialog is owned by, disabled while it runs
  CDialog* dialog = nullptr;  // the dialog object of a dialog window, if any
  std::vector<std::unique_ptr<Window>> children;
  std::string text;  // UTF-8
  bool enabled = true;
  bool iconic = false;  // minimised, as the backend reports it
  LONG width = 0;       // the client area in pixels, as the backend lays it out
  LONG height = 0;
  HICON bigIcon = nullptr;
  HICON smallIcon = nullptr;
  Menu systemMenu;  // dialogs only
};

// A new dialog window without controls, owned by the caller. `dialog` is the object it
// belongs to; a test may pass null for a window that stands in for a dialog.
std::unique_ptr<Window> CreateDialogWindow(CDialog* dialog, HWND owner);

// Control `id` of `dialog`, added with `text` (UTF-8) when the dialog has none yet; an
// existing control keeps its text.
HWND AddControl(HWND dialog, int id, const std::string& text);

// The UTF-8 text of control `id` of `dialog`; empty when there is no such control.
std::string ControlText(HWND dialog, int id);

}  // namespace platform
