// Win32 backend: the remembered temporary file removed by a console control handler.
#include <string>
#include <utility>

#include "platform/base/interrupt.h"
#include "platform/win32/win32_system.h"

namespace platform {
namespace {

// The lock, made before main runs and never deleted, since the handler may run while the
// process ends: a critical section, which every Windows has.
class RememberedLock {
 public:
  RememberedLock() { ::InitializeCriticalSection(&section_); }
  RememberedLock(const RememberedLock&) = delete;
  RememberedLock& operator=(const RememberedLock&) = delete;
  ::CRITICAL_SECTION* get() { return &section_; }

 private:
  ::CRITICAL_SECTION section_{};
};

// The file to remove, as the wide calls name it whatever its length; empty when none is
// remembered. The handler runs on a thread of its own: the lock keeps it from reading a
// path half-written.
RememberedLock rememberedLock;
std::wstring remembered;
bool handlerInstalled = false;

// Holds the lock for the object's life.
class RememberedHeld {
 public:
  RememberedHeld() { ::EnterCriticalSection(rememberedLock.get()); }
  ~RememberedHeld() { ::LeaveCriticalSection(rememberedLock.get()); }
  RememberedHeld(const RememberedHeld&) = delete;
  RememberedHeld& operator=(const RememberedHeld&) = delete;
};

// Removes the file, then lets the event take its usual course: the next handler, and in
// the end the system's, which ends the process. An event that the process was started to
// ignore never reaches it.
BOOL WINAPI RemoveRememberedFile(::DWORD event) {
  (void)event;
  const RememberedHeld held;
  if (!remembered.empty()) ::DeleteFileW(remembered.c_str());
  remembered.clear();
  return FALSE;
}

}  // namespace

void RememberTemporaryFile(const char* path) {
  if (!handlerInstalled) {
    handlerInstalled = ::SetConsoleCtrlHandler(RemoveRememberedFile, TRUE) != FALSE;
  }
  std::wstring unlimited = win32UnlimitedPath(path);
  const RememberedHeld held;
  remembered = std::move(unlimited);
}

void ForgetTemporaryFile() {
  const RememberedHeld held;
  remembered.clear();
}

}  // namespace platform
