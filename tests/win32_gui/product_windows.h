// Reaching the installer's windows from another process, as interface automation does: the
// program is started here, its windows are found by class and caption, read with WM_GETTEXT
// and driven with the messages a user's clicks and keys become.
#pragma once

#include <string>
#include <vector>

#include "platform/win32_common/windows_bridge.h"

namespace gui {

// Says why the test cannot go on, ends the program under test if it still runs, and ends
// this helper with status 1.
[[noreturn]] void Abort(const std::string& why);

// One run of the program under test, ended by force if it outlives this object.
class ProductRun {
 public:
  explicit ProductRun(const std::string& commandLine);
  ~ProductRun();
  ProductRun(const ProductRun&) = delete;
  ProductRun& operator=(const ProductRun&) = delete;

  // The program's visible top-level window of this class and caption (any caption when
  // null), or null when it shows none now.
  HWND FindWindowNow(const char* windowClass, const char* caption) const;
  // The same, waited for a few seconds; aborts when it does not come, naming `what`.
  HWND WaitForWindow(const char* windowClass, const char* caption, const std::string& what) const;
  // Waits until `window` is gone; aborts when it stays, naming `what`.
  void WaitUntilGone(HWND window, const std::string& what) const;
  // Waits for the program to end and gives its exit code; aborts when it does not end.
  DWORD WaitForExit() const;

 private:
  PROCESS_INFORMATION process_{};
};

// The window class of a dialog and of a message box.
inline constexpr const char* kDialogClass = "#32770";
// The window class of an open pop-up menu.
inline constexpr const char* kMenuClass = "#32768";
// The control that holds a message box's text.
inline constexpr int kMessageBoxTextId = 0xFFFF;

// The window's text as WM_GETTEXT gives it, empty once the window is gone; aborts when
// the window does not answer.
std::string WindowText(HWND window);
// The window's class name.
std::string ClassName(HWND window);
// The control `id` of `dialog`; aborts when the dialog has none.
HWND Control(HWND dialog, int id);
// The direct child controls of `dialog`, in their order.
std::vector<HWND> ChildControls(HWND dialog);
// Clicks button `id` of `dialog` once both take input (BM_CLICK, posted: the handler may
// run a modal loop).
void Click(HWND dialog, int id);
// Selects all of the edit control's text and types `text` over it, key by key (WM_CHAR).
void TypeInto(HWND edit, const std::string& text);
// The control of `dialog`'s thread that has the keyboard focus, or `dialog` when none has.
HWND FocusOf(HWND dialog);
// Presses and releases the key in the window's thread, as the keyboard would.
void PressKey(HWND window, UINT virtualKey);
// Brings the window to the front and has it and its controls paint themselves now.
void ShowFullyPainted(HWND window);

}  // namespace gui
