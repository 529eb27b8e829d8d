// POSIX backend: the lock that keeps two installations out of one folder tree, taken with
// flock on the folders themselves, so that no lock file is ever left in a destination.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/posix/posix_system.h"

namespace platform {
namespace {

// The descriptors that carry the lock this process holds.
std::vector<int> held;

void ReleaseHeldLock() {
  for (const int descriptor : held) close(descriptor);
  held.clear();
}

// `folder` and every folder above it, the root first.
std::vector<std::string> RootToFolder(const std::string& folder) {
  std::vector<std::string> folders = {"/"};
  for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
       slash = folder.find('/', slash + 1)) {
    folders.push_back(folder.substr(0, slash));
  }
  if (folder != "/") folders.push_back(folder);
  return folders;
}

// Takes `mode` on `folder` and keeps the descriptor that carries it. False only when
// another process holds a lock that excludes it; a folder that cannot be opened, or whose
// file system keeps no locks, is passed over.
bool Take(const std::string& folder, int mode) {
  const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return true;
  if (flock(descriptor, mode | LOCK_NB) != 0) {
    const bool excluded = errno == EWOULDBLOCK;
    close(descriptor);
    return !excluded;
  }
  held.push_back(descriptor);
  return true;
}

}  // namespace

BOOL posixLockInstallationFolder(const char* path) {
  ReleaseHeldLock();
  NativePath native;
  if (posixTranslatePath(path, native) != ERROR_SUCCESS || !native.exists) return TRUE;
  std::unique_ptr<char, void (*)(void*)> real(realpath(native.path.c_str(), nullptr), std::free);
  if (!real) return TRUE;
  const std::vector<std::string> folders = RootToFolder(real.get());
  for (std::size_t i = 0; i < folders.size(); ++i) {
    const bool isDestination = i + 1 == folders.size();
    if (!Take(folders[i], isDestination ? LOCK_EX : LOCK_SH)) {
      ReleaseHeldLock();
      posixSetLastError(ERROR_LOCK_VIOLATION);
      return FALSE;
    }
  }
  posixHoldDestinationTree(native.path);
  return TRUE;
}

}  // namespace platform
