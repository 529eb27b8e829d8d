// Win32 backend: the removal of replacement files that a killed run left in a folder.
#include <string>
#include <vector>

#include "platform/win32/win32_system.h"

namespace platform {

namespace {

// A replacement's name is ASCII: anything else is no name of ours.
bool NarrowName(const wchar_t* wide, std::string& name) {
  name.clear();
  for (; *wide != L'\0'; ++wide) {
    if (*wide > 0x7f) return false;
    name += static_cast<char>(*wide);
  }
  return true;
}

// The names of plain files in the held folder that the generator made; listed whole
// before any is removed, since a listing need not go on past an entry removed while it
// runs.
std::vector<std::string> ReplacementNamesIn(const HeldFolders& held) {
  std::vector<std::string> names;
  const std::wstring pattern =
      win32UnlimitedPath(held.PathOf(std::string(kReplacementNamePrefix) + "*"));
  if (pattern.empty()) return names;
  ::WIN32_FIND_DATAW entry{};
  const HANDLE search = ::FindFirstFileW(pattern.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return names;
  std::string name;
  do {
    if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
        NarrowName(entry.cFileName, name) && IsReplacementName(name)) {
      names.push_back(name);
    }
  } while (::FindNextFileW(search, &entry));
  ::FindClose(search);
  return names;
}

}  // namespace

// Only a plain file is taken, never a folder or a reparse point, in the folder held while
// it is listed and its entries removed.
std::vector<std::string> win32RemoveLeftReplacements(const char* folder) {
  std::vector<std::string> removed;
  const HeldFolders held(folder);
  if (!held.reached()) return removed;
  for (const std::string& name : ReplacementNamesIn(held)) {
    if (::DeleteFileW(win32UnlimitedPath(held.PathOf(name)).c_str())) removed.push_back(name);
  }
  return removed;
}

}  // namespace platform
