// Only the Win32 backend's answer to window_backend.h: whether windows can be made, the
// console the program was started from, and the interface.
#include <cstdio>

#include "platform/common/window_backend.h"
#include "platform/win32_common/windows_bridge.h"
#include "platform/win32_dialogs/win32_interface.h"

namespace platform {
namespace {

// Whether the standard handle `which` leads somewhere: a console, a file or a pipe that
// the program was given, or the terminal Wine gives a program started from a shell.
bool LeadsSomewhere(DWORD which) {
  ::HANDLE handle = ::GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

// Windows can be made where the process has a desktop to make them on: always on Windows,
// and under Wine when it has a display. A hidden window made and destroyed tells.
bool WindowSystemPresent(std::string& needed) {
  ::HWND probe = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                   ::GetModuleHandleA(nullptr), nullptr);
  if (probe != nullptr) {
    ::DestroyWindow(probe);
    return true;
  }
  needed = "a desktop for its window (under Wine, a display: DISPLAY)";
  return false;
}

// A program of the GUI subsystem starts without a console; started from one, it writes to
// that console, and only the streams that lead nowhere are moved there.
void UseStartingConsole() {
  const bool output = LeadsSomewhere(STD_OUTPUT_HANDLE);
  const bool errors = LeadsSomewhere(STD_ERROR_HANDLE);
  if (output && errors) return;
  if (::AttachConsole(ATTACH_PARENT_PROCESS) == 0) return;
  if (!output) std::freopen("CONOUT$", "w", stdout);
  if (!errors) std::freopen("CONOUT$", "w", stderr);
}

// WindowSystemPresent's probe has made a window already, so the window system is reached.
std::unique_ptr<InterfaceBackend> CreateWindowInterface(WindowSystemUnreachable) {
  return std::make_unique<Win32Interface>();
}

}  // namespace platform
