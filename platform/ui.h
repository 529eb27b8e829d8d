// The user-interface services the core stands on, declared once with their Win32 names.
// Windows are the platform layer's own objects; the chosen interface backend
// (interface_backend.h) renders them or answers for them. Message boxes, the texts of the
// prompt line (1000) and status line (1001), and the files the copy could not bring over
// are recorded in the transcript whatever backend is in use.
#pragma once

#include <cstdint>
#include <string>

#include "platform/system.h"
#include "platform/win32_types.h"

namespace platform {

struct Window;
using HWND = Window*;
struct Icon;
using HICON = const Icon*;
struct Cursor;
using HCURSOR = const Cursor*;
struct Menu;
using HMENU = Menu*;
struct DeviceContext;
using HDC = DeviceContext*;
using HINSTANCE = void*;

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

constexpr UINT MB_OK = 0;
constexpr UINT MB_YESNO = 4;
constexpr UINT MB_ICONERROR = 16;
constexpr UINT MB_ICONWARNING = 48;
constexpr UINT MB_ICONINFORMATION = 64;
constexpr UINT MB_TASKMODAL = 8192;
constexpr UINT MB_SETFOREGROUND = 65536;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

constexpr UINT WM_ICONERASEBKGND = 0x0027;
constexpr UINT WM_SETICON = 0x0080;
constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT SC_COMMAND_MASK = 0xFFF0;

constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;

// Resource names by number, as MAKEINTRESOURCE makes them.
inline const char* MAKEINTRESOURCEA(unsigned id) {
  return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(id));
}
inline const char* const IDC_ARROW = MAKEINTRESOURCEA(32512);
inline const char* const IDC_WAIT = MAKEINTRESOURCEA(32514);

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
int MessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);

BOOL SetWindowTextA(HWND window, const char* text);
BOOL SetWindowTextW(HWND window, const wchar_t* text);
// Whether a text set on `window` now would reach anyone: a window backend shows it, the
// transcript records the prompt and status lines, the terminal's progress line follows
// the status line. A text that nothing would show need not be built.
BOOL IsWindowTextShown(HWND window);
int GetWindowTextA(HWND window, char* out, int size);
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgItemTextA(HWND dialog, int id, char* out, int size);
BOOL SetDlgItemTextA(HWND dialog, int id, const char* text);
HWND GetParent(HWND window);

HCURSOR LoadCursorA(HINSTANCE instance, const char* name);
HCURSOR SetCursor(HCURSOR cursor);
HICON LoadIconA(HINSTANCE instance, const char* name);
int LoadStringA(HINSTANCE instance, UINT id, char* out, int size);
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

HMENU GetSystemMenu(HWND window, BOOL revert);
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, const char* text);

BOOL IsIconic(HWND window);
int GetSystemMetrics(int index);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL DrawIcon(HDC context, int x, int y, HICON icon);

void InitCommonControls();

// Records that `source` could not be copied to `target` (texts in the system code page,
// either of them empty when there is none), with `error` saying why for a person.
void RecordCopyFailed(const char* source, const char* target, const std::string& error);
// As RecordCopyFailed, of paths in UTF-8: names the system code page cannot spell.
void RecordCopyFailedOfUtf8(const std::string& source, const std::string& target,
                            const std::string& error);

// Records, in a dry run, that `source` would be copied to `target` (system code page):
// `bytes` long, over what `before` says stands there. Said on stderr too, so that a dry
// run without a transcript still shows its list.
void RecordWouldCopy(const char* source, const char* target, std::uint64_t bytes,
                     TargetBefore before);
// Records that `source` was copied to `target` (as RecordWouldCopy): `bytes` long, over
// what `before` says stood there; the transcript's one line for each file a run wrote.
void RecordFileCopied(const char* source, const char* target, std::uint64_t bytes,
                      TargetBefore before);
// The beginning and the end of the copy of the payload, between which the transcript's
// summary times the copy; the summary then comes before the exit.
void RecordCopyBegun();
void RecordCopyEnded();

}  // namespace platform
