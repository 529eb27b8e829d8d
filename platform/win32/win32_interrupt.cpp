// Win32 backend: the remembered temporary file removed by a console control handler.
#include <cstring>

#include "platform/common/interrupt.h"
#include "platform/win32/win32_system.h"

namespace platform {
namespace {

// The path of the file to remove, read by the handler only while `remembered` is set. The
// handler runs on a thread of its own: the lock keeps it from reading a path half-written.
::SRWLOCK rememberedLock = SRWLOCK_INIT;
char rememberedPath[MAX_PATH];
bool remembered = false;
bool handlerInstalled = false;

// Holds the lock for the object's life.
class RememberedHeld {
 public:
  RememberedHeld() { ::AcquireSRWLockExclusive(&rememberedLock); }
  ~RememberedHeld() { ::ReleaseSRWLockExclusive(&rememberedLock); }
  RememberedHeld(const RememberedHeld&) = delete;
  RememberedHeld& operator=(const RememberedHeld&) = delete;
};

// Removes the file, then lets the event take its usual course: the next handler, and in
// the end the system's, which ends the process. An event that the process was started to
// ignore never reaches it.
BOOL WINAPI RemoveRememberedFile(::DWORD event) {
  (void)event;
  const RememberedHeld held;
  if (remembered) ::DeleteFileA(rememberedPath);
  remembered = false;
  return FALSE;
}

}  // namespace

void RememberTemporaryFile(const char* path) {
  if (!handlerInstalled) {
    handlerInstalled = ::SetConsoleCtrlHandler(RemoveRememberedFile, TRUE) != FALSE;
  }
  // A path longer than the system takes cannot be created either.
  const std::size_t length = std::strlen(path);
  const RememberedHeld held;
  remembered = false;
  if (length < sizeof rememberedPath) {
    std::memcpy(rememberedPath, path, length + 1);
    remembered = true;
  }
}

void ForgetTemporaryFile() {
  const RememberedHeld held;
  remembered = false;
}

}  // namespace platform
