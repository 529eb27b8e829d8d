// Win32 backend: the directory search, the system's own, with each entry's name and
// attributes (the reparse-point one included) copied into the record the core reads.
#include <cstring>

#include "platform/win32/win32_system.h"

namespace platform {
namespace {

void Deliver(const ::WIN32_FIND_DATAA& found, WIN32_FIND_DATAA* data) {
  static_assert(sizeof data->cFileName == sizeof found.cFileName);
  data->dwFileAttributes = found.dwFileAttributes;
  std::memcpy(data->cFileName, found.cFileName, sizeof data->cFileName);
}

}  // namespace

// A folder listed in a held tree is reached through its folders held, so that none on the
// way can be a link; the pattern's last component is matched by the system as it is.
HANDLE win32FindFirstFile(const char* pattern, WIN32_FIND_DATAA* data) {
  if (pattern == nullptr || data == nullptr) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  if (!win32FitsInPath(pattern)) return INVALID_HANDLE_VALUE;
  const PathParts parts = win32SplitPath(pattern);
  const HeldFolders folder(parts.folder);
  if (!folder.reached()) return INVALID_HANDLE_VALUE;
  // A pattern that ends in a separator names no entry, and stays as it was given.
  const std::string reached = parts.name.empty() ? std::string(pattern) : folder.PathOf(parts.name);
  ::WIN32_FIND_DATAA found{};
  const HANDLE search = ::FindFirstFileA(reached.c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) Deliver(found, data);
  return search;
}

BOOL win32FindNextFile(HANDLE search, WIN32_FIND_DATAA* data) {
  if (data == nullptr) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ::WIN32_FIND_DATAA found{};
  if (!::FindNextFileA(search, &found)) return FALSE;
  Deliver(found, data);
  return TRUE;
}

BOOL win32FindClose(HANDLE search) { return ::FindClose(search); }

}  // namespace platform
