// Win32 backend: what the process knows of itself (its command line, executable and the
// Windows version), from the system.
#include "platform/win32/win32_system.h"

namespace platform {

// The system keeps the command line and the program's path itself.
void win32InitialiseCommandLine(int argc, char** argv) {
  (void)argc;
  (void)argv;
}

const char* win32GetCommandLine() { return ::GetCommandLineA(); }

DWORD win32GetModuleFileName(void* module, char* out, DWORD size) {
  return ::GetModuleFileNameA(static_cast<HMODULE>(module), out, size);
}

BOOL win32GetVersion(OSVERSIONINFOA* info) {
  if (info == nullptr) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ::OSVERSIONINFOA system{};
  system.dwOSVersionInfoSize = info->dwOSVersionInfoSize;
  if (!::GetVersionExA(&system)) return FALSE;
  info->dwMajorVersion = system.dwMajorVersion;
  info->dwMinorVersion = system.dwMinorVersion;
  info->dwBuildNumber = system.dwBuildNumber;
  info->dwPlatformId = system.dwPlatformId;
  static_assert(sizeof info->szCSDVersion == sizeof system.szCSDVersion);
  for (std::size_t i = 0; i < sizeof info->szCSDVersion; ++i) {
    info->szCSDVersion[i] = system.szCSDVersion[i];
  }
  return TRUE;
}

int win32StderrTerminalColumns() {
  ::CONSOLE_SCREEN_BUFFER_INFO screen{};
  if (::GetConsoleScreenBufferInfo(::GetStdHandle(STD_ERROR_HANDLE), &screen) == 0) return 0;
  return screen.srWindow.Right - screen.srWindow.Left + 1;
}

}  // namespace platform
