// Win32 backend: the thread's last error, the errno values of the run-time library's calls
// that the backend makes from Win32 calls, and handles that keep both when closed.
#include <cerrno>
#include <cstring>

#include "platform/win32/win32_system.h"

namespace platform {

DWORD win32GetLastError() { return ::GetLastError(); }

void win32SetLastError(DWORD error) { ::SetLastError(error); }

// As the run-time library maps the errors of its own Win32 calls.
int win32ErrnoOfError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_DIRECTORY:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_DELETE_PENDING:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_CANT_RESOLVE_FILENAME:
      return ELOOP;
    default:
      return EINVAL;
  }
}

OwnedHandle::~OwnedHandle() {
  if (!valid()) return;
  const int error = errno;
  const ::DWORD lastError = ::GetLastError();
  ::CloseHandle(handle_);
  errno = error;
  ::SetLastError(lastError);
}

bool win32FitsInPath(const char* path) {
  if (path == nullptr || std::strlen(path) < MAX_PATH) return true;
  ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
  errno = ENAMETOOLONG;
  return false;
}

int win32FailWithLastError() {
  errno = win32ErrnoOfError(::GetLastError());
  return -1;
}

}  // namespace platform
