// Win32 backend: the drives, as the system reports them.
#include <string>

#include "platform/win32/win32_system.h"

namespace platform {
namespace {

// Wine's own call that names the native path of a Windows path: null for a path on no
// drive, and a text the caller frees from the process heap otherwise.
using UnixFileNameCall = char*(CDECL*)(const wchar_t* path);

// That call, where the program runs under Wine; null on Windows, which has no native side.
UnixFileNameCall WineUnixFileName() {
  const ::HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
  const ::FARPROC found =
      kernel != nullptr ? ::GetProcAddress(kernel, "wine_get_unix_file_name") : nullptr;
  return reinterpret_cast<UnixFileNameCall>(reinterpret_cast<void (*)()>(found));
}

}  // namespace

DWORD win32GetLogicalDrives() { return ::GetLogicalDrives(); }

UINT win32GetDriveType(const char* root) { return ::GetDriveTypeA(root); }

// A Windows drive holds only itself; under Wine a drive whose native path is the root
// (its usual Z:) holds the whole native file system, as the Linux build sees it.
BOOL win32DriveMapsFileSystemRoot(const char* root) {
  const UnixFileNameCall unixFileName = WineUnixFileName();
  if (unixFileName == nullptr || root == nullptr || root[0] == '\0' || root[1] != ':') {
    return FALSE;
  }
  const wchar_t drive[] = {static_cast<unsigned char>(root[0]), L':', L'\\', L'\0'};
  char* const native = unixFileName(drive);
  if (native == nullptr) return FALSE;
  std::string path(native);
  ::HeapFree(::GetProcessHeap(), 0, native);
  // "/", "/./" and the like all name the root, and leave nothing once their parts are dropped.
  for (;;) {
    if (!path.empty() && path.back() == '/') {
      path.pop_back();
    } else if (path.size() >= 2 && path.compare(path.size() - 2, 2, "/.") == 0) {
      path.resize(path.size() - 2);
    } else {
      break;
    }
  }
  return path.empty() ? TRUE : FALSE;
}

}  // namespace platform
