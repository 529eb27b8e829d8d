// Win32 backend: WIN.INI and the Windows directory, as the system gives them.
#include "platform/win32/win32_system.h"

namespace platform {

DWORD win32GetProfileString(const char* section, const char* key, const char* fallback, char* out,
                            DWORD size) {
  return ::GetProfileStringA(section, key, fallback, out, size);
}

UINT win32GetWindowsDirectory(char* out, UINT size) { return ::GetWindowsDirectoryA(out, size); }

}  // namespace platform
