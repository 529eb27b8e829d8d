// Win32 backend: the drives, as the system reports them.
#include "platform/win32/win32_system.h"

namespace platform {

DWORD win32GetLogicalDrives() { return ::GetLogicalDrives(); }

UINT win32GetDriveType(const char* root) { return ::GetDriveTypeA(root); }

// A Windows drive holds only itself. Under Wine a drive may map the whole native file
// system (its usual Z:), but a Windows program cannot tell such a drive from a real one by
// any sound means, and the Linux build is the one that presents Wine's drives.
BOOL win32DriveMapsFileSystemRoot(const char* root) {
  (void)root;
  return FALSE;
}

}  // namespace platform
