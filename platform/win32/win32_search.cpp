// Win32 backend: the directory search, the system's own, with each entry's name and
// attributes (the reparse-point one included) copied into the record the core reads, and
// the entries that no Windows path of the system code page can name passed over and
// reported.
#include <cstring>
#include <map>
#include <optional>

#include "platform/base/passed_over.h"
#include "platform/win32/win32_system.h"
#include "platform/win32_common/win32_utf16.h"

namespace platform {
namespace {

// The folder each open search lists, as its pattern named it, to name what it passes over.
std::map<HANDLE, std::string> searchedFolders;

// An entry as the wide search lists it, with its name in the system code page when that
// spells it exactly.
struct Listed {
  ::WIN32_FIND_DATAW found{};
  std::string name;    // in the system code page
  bool exact = false;  // false when the code page lacks a character of the name
};

// Fills in `listed`'s name from its wide one. A best-fit spelling ("Omega" for "Ωmega")
// would name another entry, or none, so a name the code page cannot spell is not exact.
void Spell(Listed& listed) {
  const wchar_t* wide = listed.found.cFileName;
  const bool utf8 = ::GetACP() == CP_UTF8;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  char name[sizeof listed.found.cFileName * 2] = {};
  const int bytes = ::WideCharToMultiByte(CP_ACP, flags, wide, -1, name, sizeof name, nullptr,
                                          utf8 ? nullptr : &usedDefault);
  listed.exact = bytes > 0 && usedDefault == FALSE;
  listed.name = bytes > 0 ? name : "";
}

bool Deliver(const Listed& listed, WIN32_FIND_DATAA* data) {
  data->dwFileAttributes = listed.found.dwFileAttributes;
  if (listed.name.size() >= sizeof data->cFileName) {
    ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  std::memcpy(data->cFileName, listed.name.c_str(), listed.name.size() + 1);
  return true;
}

// Whether `listed` can be named by a Windows path of the system code page; when not, it is
// reported as passed over under its real name (UTF-8). Wine lists native names as they are
// (a '*', a backslash, a final dot), and the code page may lack a character of a name.
bool Nameable(const std::string& folder, Listed& listed) {
  Spell(listed);
  const std::optional<PassedOverReason> reason =
      listed.exact ? UnnameableReason(listed.name) : PassedOverReason::BeyondCodePage;
  if (!reason) return true;
  const std::string separator = !folder.empty() && folder.back() != '\\' ? "\\" : "";
  const std::string name = win32NarrowOf(CP_UTF8, listed.found.cFileName);
  ReportPassedOver(win32SystemTextToUtf8(folder) + separator + name, name.c_str(),
                   listed.found.dwFileAttributes, *reason);
  return false;
}

// Moves `search` on past the entries that cannot be named, from `listed` on; false, with
// ERROR_NO_MORE_FILES, when none is left.
bool NextNameable(HANDLE search, const std::string& folder, Listed& listed) {
  while (!Nameable(folder, listed)) {
    if (!::FindNextFileW(search, &listed.found)) return false;
  }
  return true;
}

}  // namespace

// A folder listed in a held tree is reached through its folders held, so that none on the
// way can be a link; the pattern's last component is matched by the system as it is.
HANDLE win32FindFirstFile(const char* pattern, FINDEX_SEARCH_OPS searchOp, WIN32_FIND_DATAA* data) {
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
  // Listed wide, so that each name is had as it is, not as the code page best fits it.
  Listed listed;
  const HANDLE search =
      win32FindFirstFileLean(win32WideOf(CP_ACP, reached).c_str(), searchOp, &listed.found);
  if (search == INVALID_HANDLE_VALUE) return search;
  // A search that finds only what it passes over finds nothing, as one that matched none.
  if (!NextNameable(search, parts.folder, listed)) {
    ::FindClose(search);
    ::SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  if (!Deliver(listed, data)) {
    ::FindClose(search);
    return INVALID_HANDLE_VALUE;
  }
  searchedFolders[search] = parts.folder;
  return search;
}

BOOL win32FindNextFile(HANDLE search, WIN32_FIND_DATAA* data) {
  if (data == nullptr) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Listed listed;
  if (!::FindNextFileW(search, &listed.found)) return FALSE;
  const auto folder = searchedFolders.find(search);
  if (!NextNameable(search, folder != searchedFolders.end() ? folder->second : "", listed)) {
    return FALSE;
  }
  return Deliver(listed, data) ? TRUE : FALSE;
}

BOOL win32FindClose(HANDLE search) {
  searchedFolders.erase(search);
  return ::FindClose(search);
}

}  // namespace platform
