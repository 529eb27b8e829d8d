// Win32 backend: what the process knows of itself (its command line, executable and the
// Windows version), from the system.
#include <cstdlib>
#include <string>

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

// Under Wine the environment carries the prefix the program runs in; Windows has none.
RunIdentity win32RunIdentity() {
  RunIdentity identity;
  identity.build = "windows";
  char user[256] = "";
  ::DWORD userSize = sizeof user;
  if (::GetUserNameA(user, &userSize)) identity.user = user;
  char host[MAX_COMPUTERNAME_LENGTH + 1] = "";
  ::DWORD hostSize = sizeof host;
  if (::GetComputerNameA(host, &hostSize)) identity.host = host;
  identity.processId = ::GetCurrentProcessId();
  if (const char* prefix = std::getenv("WINEPREFIX")) identity.winePrefix = prefix;
  return identity;
}

}  // namespace platform
