// Only the dialog procedure that lets the Win32 dialog manager show the model's dialogs,
// and the map from the model's windows to the native ones.
#include "platform/win32_dialogs/win32_dialog.h"

#include <algorithm>
#include <map>

#include "platform/common/window.h"
#include "platform/win32_dialogs/win32_cursor.h"
#include "platform/win32_dialogs/win32_event_pump.h"
#include "platform/win32_dialogs/win32_icon.h"
#include "platform/win32_dialogs/win32_paint.h"
#include "platform/win32_dialogs/win32_text.h"
#include "res/dialog_templates.h"

namespace platform::win32 {
namespace {

// The native window of each model dialog that is shown.
std::map<HWND, ::HWND> shownDialogs;

// True while the backend sets a text, so that an edit box's change notice does not read
// back into the model what the model just gave it.
bool settingText = false;

CDialog* DialogOf(::HWND native) {
  return reinterpret_cast<CDialog*>(::GetWindowLongPtrA(native, DWLP_USER));
}

// Gives a message's result to the dialog manager, for the messages whose result is not the
// dialog procedure's return value.
::INT_PTR GiveResult(::HWND native, ::LRESULT result) {
  ::SetWindowLongPtrA(native, DWLP_MSGRESULT, result);
  return TRUE;
}

// What the model reports of the window's placement: minimised, and its client area.
void RecordPlacement(HWND window, ::HWND native) {
  ::RECT client{};
  ::GetClientRect(native, &client);
  window->width = client.right - client.left;
  window->height = client.bottom - client.top;
  window->iconic = ::IsIconic(native) != 0;
}

// Centres the dialog on its owner, or on the work area of its screen when it has none, kept
// within that work area: the framework places its dialogs so, as their templates give no
// place of their own.
void Centre(::HWND native) {
  ::RECT dialog{};
  ::GetWindowRect(native, &dialog);
  ::MONITORINFO screen{};
  screen.cbSize = sizeof screen;
  ::GetMonitorInfoA(::MonitorFromWindow(native, MONITOR_DEFAULTTONEAREST), &screen);
  const ::RECT& area = screen.rcWork;
  ::RECT around = area;
  ::HWND owner = ::GetWindow(native, GW_OWNER);
  if (owner != nullptr && ::IsWindowVisible(owner) != 0 && ::IsIconic(owner) == 0) {
    ::GetWindowRect(owner, &around);
  }
  const ::LONG width = dialog.right - dialog.left;
  const ::LONG height = dialog.bottom - dialog.top;
  ::LONG left = (around.left + around.right - width) / 2;
  ::LONG top = (around.top + around.bottom - height) / 2;
  left = std::max(area.left, std::min(left, area.right - width));
  top = std::max(area.top, std::min(top, area.bottom - height));
  ::SetWindowPos(native, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// An edit box takes no more than a path buffer holds, as the program reads a path from it.
void LimitEditBoxes(UINT templateId, ::HWND native) {
  const resources::DialogTemplate* layout = resources::FindDialog(templateId);
  if (layout == nullptr) return;
  for (std::size_t at = 0; at < layout->controlCount; ++at) {
    const resources::ControlTemplate& control = layout->controls[at];
    if (control.kind != resources::ControlKind::Edit) continue;
    ::SendDlgItemMessageA(native, control.id, EM_LIMITTEXT, MAX_PATH - 1, 0);
  }
}

// The icons and the system-menu items the dialog gave its window in OnInitDialog.
void ShowWindowDecorations(HWND window, ::HWND native) {
  if (::HICON bigIcon = NativeIcon(window->bigIcon, IconSize::Big)) {
    ::SendMessageA(native, WM_SETICON, ICON_BIG, reinterpret_cast<::LPARAM>(bigIcon));
  }
  if (::HICON smallIcon = NativeIcon(window->smallIcon, IconSize::Small)) {
    ::SendMessageA(native, WM_SETICON, ICON_SMALL, reinterpret_cast<::LPARAM>(smallIcon));
  }
  if (window->systemMenu.items.empty()) return;
  ::HMENU menu = ::GetSystemMenu(native, FALSE);
  if (menu == nullptr) return;
  for (const MenuItem& item : window->systemMenu.items) {
    AppendNativeMenuItem(menu, item.flags, item.id, item.text);
  }
}

::INT_PTR Initialise(CDialog& dialog, ::HWND native) {
  ::SetWindowLongPtrA(native, DWLP_USER, reinterpret_cast<::LONG_PTR>(&dialog));
  const HWND window = dialog.GetSafeHwnd();
  shownDialogs[window] = native;
  Centre(native);
  RecordPlacement(window, native);
  LimitEditBoxes(dialog.TemplateId(), native);
  const BOOL focusByDialogManager = dialog.InitialiseForBackend();
  ShowWindowDecorations(window, native);
  return focusByDialogManager;
}

// Whether `command` is one the dialog appended to its system menu, which it handles alone.
bool IsDialogSystemCommand(HWND window, UINT command) {
  for (const MenuItem& item : window->systemMenu.items) {
    if ((item.flags & MF_SEPARATOR) == 0 && (item.id & SC_COMMAND_MASK) == command) return true;
  }
  return false;
}

// A Cancel that cannot be pressed cancels nothing, from the keyboard or the close box
// either, as the dialog manager does for its close box.
bool CancelDisabled(::HWND native) {
  ::HWND cancel = ::GetDlgItem(native, IDCANCEL);
  return cancel != nullptr && ::IsWindowEnabled(cancel) == 0;
}

::INT_PTR Command(CDialog& dialog, ::HWND native, ::WPARAM wParam, ::LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (code == EN_CHANGE) {
    if (!settingText) {
      GetDlgItem(dialog.GetSafeHwnd(), static_cast<int>(id))->text =
          NativeText(reinterpret_cast<::HWND>(lParam));
    }
    return TRUE;
  }
  if (code != BN_CLICKED) return FALSE;
  // Made before the run gave the thread back, when Windows would not yet have seen it.
  if (Pumping()) return TRUE;
  if (static_cast<int>(id) == IDCANCEL && CancelDisabled(native)) return TRUE;
  dialog.PressButton(id);
  return TRUE;
}

::INT_PTR SystemCommand(CDialog& dialog, ::WPARAM wParam, ::LPARAM lParam) {
  const UINT command = static_cast<UINT>(wParam) & SC_COMMAND_MASK;
  // Moving or minimising during the run is the system's; closing, or the dialog's own
  // commands, would act under the run.
  if (Pumping()) return command == SC_CLOSE || IsDialogSystemCommand(dialog.GetSafeHwnd(), command);
  dialog.OnSysCommand(static_cast<UINT>(wParam), lParam);
  return IsDialogSystemCommand(dialog.GetSafeHwnd(), command);
}

// The dialog paints when its OnPaint begins a painting; otherwise the dialog manager does.
::INT_PTR Paint(CDialog& dialog) {
  const int paintsBefore = PaintsBegun();
  dialog.OnPaint();
  return PaintsBegun() != paintsBefore;
}

::INT_PTR CALLBACK DialogProcedure(::HWND native, UINT message, ::WPARAM wParam, ::LPARAM lParam) {
  if (message == WM_INITDIALOG) return Initialise(*reinterpret_cast<CDialog*>(lParam), native);
  CDialog* dialog = DialogOf(native);
  if (dialog == nullptr) return FALSE;
  switch (message) {
    case WM_COMMAND:
      return Command(*dialog, native, wParam, lParam);
    case WM_SYSCOMMAND:
      return SystemCommand(*dialog, wParam, lParam);
    case WM_PAINT:
      return Paint(*dialog);
    case WM_QUERYDRAGICON:
      // One of the messages whose result is the procedure's return value.
      return reinterpret_cast<::INT_PTR>(
          NativeIcon(reinterpret_cast<HICON>(dialog->OnQueryDragIcon()), IconSize::Big));
    case WM_SETCURSOR:
      return KeepProgramCursor() ? GiveResult(native, TRUE) : FALSE;
    case WM_SIZE:
      RecordPlacement(dialog->GetSafeHwnd(), native);
      return FALSE;
    case WM_DESTROY:
      shownDialogs.erase(dialog->GetSafeHwnd());
      ::SetWindowLongPtrA(native, DWLP_USER, 0);
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

::INT_PTR RunDialog(CDialog& dialog) {
  return RunNativeDialog(dialog.TemplateId(), NativeWindowOf(dialog.GetSafeHwnd()->owner),
                         &DialogProcedure, reinterpret_cast<::LPARAM>(&dialog));
}

::HWND NativeWindowOf(HWND window) {
  if (window == nullptr) return nullptr;
  const auto shown = shownDialogs.find(window->isDialog ? window : window->parent);
  if (shown == shownDialogs.end()) return nullptr;
  return window->isDialog ? shown->second : ::GetDlgItem(shown->second, window->id);
}

void ShowText(HWND window) {
  ::HWND native = NativeWindowOf(window);
  if (native == nullptr) return;
  settingText = true;
  SetNativeText(native, window->text);
  settingText = false;
}

void EndNativeDialog(const CDialog& dialog) {
  if (::HWND native = NativeWindowOf(dialog.GetSafeHwnd())) ::EndDialog(native, dialog.Result());
}

}  // namespace platform::win32
