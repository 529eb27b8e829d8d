// Win32 backend: the lock that keeps two installations out of one folder tree, made of
// named mutexes that bear the folders' file identities, so that no lock file is left and
// the system lets go of it however the process ends (docs/PLATFORM.md).
#include <cinttypes>
#include <cstdio>

#include "platform/win32/win32_system.h"

namespace platform {
namespace {

// How many installations may run at once below one folder (a drive's root holds all).
constexpr int kSlots = 32;

// The mutexes this process holds, which make up its lock.
std::vector<HANDLE> held;

void ReleaseHeldLock() {
  for (const HANDLE mutex : held) {
    ::ReleaseMutex(mutex);
    ::CloseHandle(mutex);
  }
  held.clear();
}

// The name of the mutex of the folder `identity` (`slot` -1) or of one of its slots, in the
// namespace every session shares.
std::string MutexName(const FileIdentity& identity, int slot = -1) {
  char name[96];
  std::snprintf(name, sizeof name, "Global\\tci-%s-%016" PRIx64 "-%016" PRIx64 "-%d",
                slot < 0 ? "folder" : "below", identity.volume, identity.index, slot);
  return name;
}

bool Acquired(::DWORD wait) { return wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED; }

enum class Taking { Taken, HeldByAnother, Impossible };

// A mutex that another user made and this one may not open is there because a process of
// that user holds it, or is looking at it: it counts as held.
bool MadeByAnotherUser() { return ::GetLastError() == ERROR_ACCESS_DENIED; }

// Takes the mutex `name`, made if none is there yet, without waiting; one that a process
// left by ending is taken over.
Taking Take(const std::string& name) {
  const HANDLE mutex = ::CreateMutexA(nullptr, FALSE, name.c_str());
  if (mutex == nullptr) return MadeByAnotherUser() ? Taking::HeldByAnother : Taking::Impossible;
  const ::DWORD wait = ::WaitForSingleObject(mutex, 0);
  if (Acquired(wait)) {
    held.push_back(mutex);
    return Taking::Taken;
  }
  ::CloseHandle(mutex);
  return wait == WAIT_TIMEOUT ? Taking::HeldByAnother : Taking::Impossible;
}

// Whether another process holds the mutex `name`: tried without waiting, and let go at once.
bool HeldByAnother(const std::string& name) {
  const HANDLE mutex = ::OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name.c_str());
  if (mutex == nullptr) return MadeByAnotherUser();
  const ::DWORD wait = ::WaitForSingleObject(mutex, 0);
  if (Acquired(wait)) ::ReleaseMutex(mutex);
  ::CloseHandle(mutex);
  return wait == WAIT_TIMEOUT;
}

// Takes a free slot of the folder `identity`; false when every one is held by another.
bool TakeSlot(const FileIdentity& identity) {
  for (int slot = 0; slot < kSlots; ++slot) {
    const Taking taking = Take(MutexName(identity, slot));
    if (taking != Taking::HeldByAnother) return true;
  }
  return false;
}

// Whether the lock on the folder `identity` is taken, with the folders above it `above`.
bool TakeAll(const std::vector<FileIdentity>& above, const FileIdentity& identity) {
  for (const FileIdentity& folder : above) {
    if (!TakeSlot(folder) || HeldByAnother(MutexName(folder))) return false;
  }
  if (Take(MutexName(identity)) == Taking::HeldByAnother) return false;
  for (int slot = 0; slot < kSlots; ++slot) {
    if (HeldByAnother(MutexName(identity, slot))) return false;
  }
  return true;
}

}  // namespace

// The folder is held as the destination tree whatever the lock's answer; a mutex that
// cannot be made guards nothing and is passed over.
BOOL win32LockInstallationFolder(const char* path) {
  ReleaseHeldLock();
  std::vector<FileIdentity> folders = win32HoldDestinationTree(path);
  if (folders.empty()) return TRUE;
  const FileIdentity destination = folders.back();
  folders.pop_back();
  if (!TakeAll(folders, destination)) {
    ReleaseHeldLock();
    ::SetLastError(ERROR_LOCK_VIOLATION);
    return FALSE;
  }
  return TRUE;
}

}  // namespace platform
