// The user-interface services over the platform layer's own windows: texts kept in UTF-8,
// the transcript's prompt, status and message events, and the backend's hooks. Nothing
// here draws; the backend in use renders or answers.
#include "platform/ui.h"

#include <cstring>
#include <cwchar>
#include <memory>
#include <utility>

#include "platform/base/terminal_text.h"
#include "platform/common/copy_tally.h"
#include "platform/common/interface_backend.h"
#include "platform/common/scripted_interface.h"
#include "platform/common/transcript.h"
#include "platform/common/window.h"
#include "platform/system.h"
#include "res/resource.h"
#include "res/strings.h"

namespace platform {
namespace {

const Cursor kArrowCursor{CursorShape::Arrow};
const Cursor kWaitCursor{CursorShape::Wait};
const Icon kApplicationIcon{IDR_MAINFRAME};

// The cursor shown now; a window shows the arrow until told otherwise.
HCURSOR currentCursor = &kArrowCursor;

std::unique_ptr<InterfaceBackend>& InstalledBackend() {
  static std::unique_ptr<InterfaceBackend> backend;
  return backend;
}

// The number of a resource named by MAKEINTRESOURCEA; 0 for a name given as text.
UINT ResourceNumber(const char* name) {
  const auto value = reinterpret_cast<std::uintptr_t>(name);
  return value <= 0xFFFF ? static_cast<UINT>(value) : 0;
}

// The UTF-8 form of a wide text; empty for null or a text that cannot be converted.
std::string Utf8FromWide(const wchar_t* text) {
  if (text == nullptr) return {};
  // A wide character never takes more than four bytes of UTF-8.
  std::string out(4 * std::wcslen(text) + 1, '\0');
  const int written = WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(),
                                          static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(written > 0 ? static_cast<std::size_t>(written) - 1 : 0);
  return out;
}

std::string Utf8FromSystem(const char* text) {
  return text == nullptr ? std::string() : SystemTextToUtf8(text);
}

bool IsContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Copies the system-code-page form of `utf8` into `out` of `size` bytes, always
// terminated. A text too long is cut between characters, never inside one. Returns the
// bytes copied, terminator excluded.
int CopySystemText(const std::string& utf8, char* out, int size) {
  if (out == nullptr || size <= 0) return 0;
  const std::size_t room = static_cast<std::size_t>(size) - 1;
  std::string system = Utf8ToSystemText(utf8);
  if (system.size() > room) {
    system.clear();
    std::size_t start = 0;
    while (start < utf8.size()) {
      std::size_t end = start + 1;
      while (end < utf8.size() && IsContinuationByte(utf8[end])) ++end;
      const std::string character = Utf8ToSystemText(utf8.substr(start, end - start));
      if (system.size() + character.size() > room) break;
      system += character;
      start = end;
    }
  }
  std::memcpy(out, system.data(), system.size());
  out[system.size()] = '\0';
  return static_cast<int>(system.size());
}

// The control `id` of `dialog`, or null.
HWND FindControl(HWND dialog, int id) {
  for (const std::unique_ptr<Window>& child : dialog->children) {
    if (child->id == id) return child.get();
  }
  return nullptr;
}

// Sets the text of `window`; the prompt and status lines are recorded each time they are
// set.
BOOL SetText(HWND window, std::string utf8) {
  if (window == nullptr) return FALSE;
  window->text = std::move(utf8);
  if (window->id == IDC_PROMPT_LINE) {
    transcript::Prompt(window->text);
  } else if (window->id == IDC_STATUS_LINE) {
    transcript::Status(window->text);
  }
  Interface().WindowTextChanged(window);
  return TRUE;
}

// Shows the box through the backend and records it with its answer.
int ShowMessageBox(const std::string& text, const std::string& caption, UINT type) {
  const Outcome outcome = Interface().ShowMessage(text, caption, type);
  transcript::Message(caption, text, type, MessageAnswer(outcome));
  return static_cast<int>(outcome.result);
}

}  // namespace

const char* MessageAnswer(const Outcome& outcome) {
  if (!outcome.answered) return "none";
  switch (outcome.result) {
    case IDOK:
      return "ok";
    case IDYES:
      return "yes";
    case IDNO:
      return "no";
    default:
      return "none";
  }
}

void UseInterface(std::unique_ptr<InterfaceBackend> backend) {
  InstalledBackend() = std::move(backend);
}

InterfaceBackend& Interface() {
  std::unique_ptr<InterfaceBackend>& backend = InstalledBackend();
  if (!backend) backend = std::make_unique<ScriptedInterface>();
  return *backend;
}

std::unique_ptr<Window> CreateDialogWindow(CDialog* dialog, HWND owner) {
  auto window = std::make_unique<Window>();
  window->isDialog = true;
  window->dialog = dialog;
  window->owner = owner;
  return window;
}

HWND AddControl(HWND dialog, int id, const std::string& text) {
  if (HWND existing = FindControl(dialog, id)) return existing;
  auto control = std::make_unique<Window>();
  control->id = id;
  control->parent = dialog;
  control->text = text;
  dialog->children.push_back(std::move(control));
  return dialog->children.back().get();
}

std::string ControlText(HWND dialog, int id) {
  HWND control = dialog == nullptr ? nullptr : FindControl(dialog, id);
  return control == nullptr ? std::string() : control->text;
}

// The owner is not looked at: every box of the program has none.
int MessageBoxA(HWND, const char* text, const char* caption, UINT type) {
  return ShowMessageBox(Utf8FromSystem(text),
                        caption == nullptr ? "Error" : Utf8FromSystem(caption), type);
}

int MessageBoxW(HWND, const wchar_t* text, const wchar_t* caption, UINT type) {
  return ShowMessageBox(Utf8FromWide(text), caption == nullptr ? "Error" : Utf8FromWide(caption),
                        type);
}

// Narrow texts are in the system code page, wide ones UTF-16 (UTF-32 on POSIX); both are
// kept in UTF-8. The prompt and status lines are recorded in the transcript.
BOOL SetWindowTextA(HWND window, const char* text) { return SetText(window, Utf8FromSystem(text)); }

BOOL SetWindowTextW(HWND window, const wchar_t* text) {
  return SetText(window, Utf8FromWide(text));
}

BOOL IsWindowTextShown(HWND window) {
  if (window == nullptr) return FALSE;
  const bool recorded = window->id == IDC_PROMPT_LINE || window->id == IDC_STATUS_LINE;
  return Interface().ShowsText(window) || (recorded && transcript::IsOpen()) ? TRUE : FALSE;
}

// The system-code-page text, cut between characters to fit `size` with its terminator;
// the bytes copied.
int GetWindowTextA(HWND window, char* out, int size) {
  return CopySystemText(window == nullptr ? std::string() : window->text, out, size);
}

// TRUE when the window was disabled before, as Win32 answers.
BOOL EnableWindow(HWND window, BOOL enable) {
  if (window == nullptr) return FALSE;
  const bool wasEnabled = window->enabled;
  window->enabled = enable != FALSE;
  if (window->enabled != wasEnabled) Interface().WindowEnabledChanged(window);
  return wasEnabled ? FALSE : TRUE;
}

BOOL IsWindowEnabled(HWND window) { return window != nullptr && window->enabled ? TRUE : FALSE; }

// A dialog's control, made (empty) on first use of its id; a control has none of its own.
HWND GetDlgItem(HWND dialog, int id) {
  if (dialog == nullptr) return nullptr;
  if (HWND control = FindControl(dialog, id)) return control;
  return dialog->isDialog ? AddControl(dialog, id, "") : nullptr;
}

int GetDlgItemTextA(HWND dialog, int id, char* out, int size) {
  return GetWindowTextA(GetDlgItem(dialog, id), out, size);
}

BOOL SetDlgItemTextA(HWND dialog, int id, const char* text) {
  return SetWindowTextA(GetDlgItem(dialog, id), text);
}

// A control's dialog, or the owner of a dialog.
HWND GetParent(HWND window) {
  if (window == nullptr) return nullptr;
  return window->parent != nullptr ? window->parent : window->owner;
}

// Only the system's cursors exist; the program has none of its own.
HCURSOR LoadCursorA(HINSTANCE instance, const char* name) {
  if (instance != nullptr) return nullptr;
  if (name == IDC_WAIT) return &kWaitCursor;
  if (name == IDC_ARROW) return &kArrowCursor;
  return nullptr;
}

// Returns the cursor it replaces.
HCURSOR SetCursor(HCURSOR cursor) {
  const HCURSOR previous = currentCursor;
  currentCursor = cursor;
  Interface().CursorChanged(cursor);
  return previous;
}

// The program has one icon, the application icon 133.
HICON LoadIconA(HINSTANCE, const char* name) {
  return ResourceNumber(name) == IDR_MAINFRAME ? &kApplicationIcon : nullptr;
}

// String `id` of the string table, cut as GetWindowTextA cuts; 0 and an empty text for a
// string there is not.
int LoadStringA(HINSTANCE, UINT id, char* out, int size) {
  const char* text = resources::FindString(id);
  return CopySystemText(text == nullptr ? "" : text, out, size);
}

// WM_SETICON keeps the big or small icon and returns the previous one; WM_ICONERASEBKGND
// erases in the device context of a painting the backend began. Every other message needs
// nothing here and gives 0.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window == nullptr) return 0;
  if (message == WM_ICONERASEBKGND && wParam != 0) {
    Interface().EraseIconBackground(reinterpret_cast<HDC>(wParam));
    return 0;
  }
  if (message != WM_SETICON) return 0;
  HICON& slot = wParam == ICON_BIG ? window->bigIcon : window->smallIcon;
  const HICON previous = slot;
  slot = reinterpret_cast<HICON>(lParam);
  return reinterpret_cast<LRESULT>(previous);
}

// A dialog's system menu, which starts empty (the backend adds the system's own items);
// `revert` empties it again and returns null.
HMENU GetSystemMenu(HWND window, BOOL revert) {
  if (window == nullptr || !window->isDialog) return nullptr;
  if (revert) {
    window->systemMenu.items.clear();
    return nullptr;
  }
  return &window->systemMenu;
}

// Adds an item at the end; a separator has no text.
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, const char* text) {
  if (menu == nullptr) return FALSE;
  const bool separator = (flags & MF_SEPARATOR) != 0;
  menu->items.push_back({flags, id, separator ? std::string() : Utf8FromSystem(text)});
  return TRUE;
}

// Minimised only when the backend says so.
BOOL IsIconic(HWND window) { return window != nullptr && window->iconic ? TRUE : FALSE; }

// The icon size; 0 for every metric the program does not ask for.
int GetSystemMetrics(int index) { return index == SM_CXICON || index == SM_CYICON ? 32 : 0; }

// The client area at the origin, as large as the backend laid the window out.
BOOL GetClientRect(HWND window, RECT* rect) {
  if (window == nullptr || rect == nullptr) return FALSE;
  *rect = {0, 0, window->width, window->height};
  return TRUE;
}

// Draws in the device context of a painting the backend began; without one the backend
// paints by itself, and drawing succeeds for any icon there is.
BOOL DrawIcon(HDC context, int x, int y, HICON icon) {
  if (icon == nullptr) return FALSE;
  return context == nullptr ? TRUE : Interface().DrawIcon(context, x, y, icon);
}

// The backends ready their controls themselves when they are made.
void InitCommonControls() {}

// The copy's failures are events of the run, recorded with the boxes the user saw, and
// counted for its summary.
void RecordCopyFailed(const char* source, const char* target, const std::string& error) {
  CountFileNotCopied();
  transcript::CopyFailed(source, target, error);
}

void RecordCopyFailedOfUtf8(const std::string& source, const std::string& target,
                            const std::string& error) {
  CountFileNotCopied();
  transcript::CopyFailedOfUtf8(source, target, error);
}

void RecordWouldCopy(const char* source, const char* target, std::uint64_t bytes,
                     TargetBefore before) {
  transcript::WouldCopy(source, target, bytes, before);
  PrintNotice(std::string("would copy ") + SystemTextToUtf8(source) + " to " +
              SystemTextToUtf8(target) + " (" + std::to_string(bytes) + " bytes, " +
              transcript::CopyAction(before) + ")");
}

// Only in the transcript: a run that succeeds says nothing on stderr file by file.
void RecordFileCopied(const char* source, const char* target, std::uint64_t bytes,
                      TargetBefore before) {
  transcript::FileCopied(source, target, bytes, before);
}

void RecordCopyBegun() { MarkCopyBegun(); }

void RecordCopyEnded() { MarkCopyEnded(); }

}  // namespace platform
