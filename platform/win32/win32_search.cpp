// Win32 backend: the directory search, the system's own, with each entry's name and
// attributes (the reparse-point one included) copied into the record the core reads, and
// the entries that no Windows path can name passed over and reported.
#include <cstring>
#include <map>
#include <optional>

#include "platform/base/passed_over.h"
#include "platform/win32/win32_system.h"

namespace platform {
namespace {

// The folder each open search lists, as its pattern named it, to name what it passes over.
std::map<HANDLE, std::string> searchedFolders;

void Deliver(const ::WIN32_FIND_DATAA& found, WIN32_FIND_DATAA* data) {
  static_assert(sizeof data->cFileName == sizeof found.cFileName);
  data->dwFileAttributes = found.dwFileAttributes;
  std::memcpy(data->cFileName, found.cFileName, sizeof data->cFileName);
}

// Whether `found` can be named by a Windows path; when not, it is reported as passed over.
// Wine lists native names as they are (a '*', a backslash, a final dot), and Windows puts
// '?' for each character of a name beyond the system code page.
bool Nameable(const std::string& folder, const ::WIN32_FIND_DATAA& found) {
  const std::optional<PassedOverReason> reason = UnnameableReason(found.cFileName);
  if (!reason) return true;
  const std::string separator = !folder.empty() && folder.back() != '\\' ? "\\" : "";
  ReportPassedOver(folder + separator + found.cFileName, found.cFileName, found.dwFileAttributes,
                   *reason);
  return false;
}

// Moves `search` on past the entries that cannot be named, from `found` on; false, with
// ERROR_NO_MORE_FILES, when none is left.
bool NextNameable(HANDLE search, const std::string& folder, ::WIN32_FIND_DATAA& found) {
  while (!Nameable(folder, found)) {
    if (!::FindNextFileA(search, &found)) return false;
  }
  return true;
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
  const HANDLE search = win32FindFirstFileLean(reached.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return search;
  // A search that finds only what it passes over finds nothing, as one that matched none.
  if (!NextNameable(search, parts.folder, found)) {
    ::FindClose(search);
    ::SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  searchedFolders[search] = parts.folder;
  Deliver(found, data);
  return search;
}

BOOL win32FindNextFile(HANDLE search, WIN32_FIND_DATAA* data) {
  if (data == nullptr) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ::WIN32_FIND_DATAA found{};
  if (!::FindNextFileA(search, &found)) return FALSE;
  const auto folder = searchedFolders.find(search);
  if (!NextNameable(search, folder != searchedFolders.end() ? folder->second : "", found)) {
    return FALSE;
  }
  Deliver(found, data);
  return TRUE;
}

BOOL win32FindClose(HANDLE search) {
  searchedFolders.erase(search);
  return ::FindClose(search);
}

}  // namespace platform
