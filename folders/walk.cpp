#include "folders/walk.h"

#include <cstring>

#include "folders/entry_kind.h"
#include "platform/system.h"
#include "support/path.h"

namespace {

// What a folder's path is followed by to list all its entries.
constexpr char kAllEntries[] = "\\*.*";

bool PatternFits(const char* folder) {
  // Strictly less, because the four pattern characters still need room for the terminator.
  return std::strlen(folder) + (sizeof kAllEntries - 1) < sizeof(Path);
}

bool IsRealChildFolder(const platform::WIN32_FIND_DATAA& entry) {
  const platform::DWORD attributes = entry.dwFileAttributes;
  if (!IsFolderEntry(attributes) || IsLinkedFolderEntry(attributes)) return false;
  return std::strcmp(entry.cFileName, ".") != 0 && std::strcmp(entry.cFileName, "..") != 0;
}

}  // namespace

int WalkFolderTree(const char* folder, VisitFunction visit, int postOrder) {
  int visited = 1;
  if (postOrder == 0) visit(folder);

  Path pattern;
  platform::HANDLE search = platform::INVALID_HANDLE_VALUE;
  platform::WIN32_FIND_DATAA entry;
  if (FormatPath(pattern, "%s%s", folder, kAllEntries)) {
    // Only folders are descended: the system may leave files out, and need not tell more
    // of an entry than its attributes and name.
    search = platform::FindFirstFileExA(pattern, platform::FindExInfoBasic, &entry,
                                        platform::FindExSearchLimitToDirectories, nullptr,
                                        platform::FIND_FIRST_EX_LARGE_FETCH);
  }
  if (search != platform::INVALID_HANDLE_VALUE) {
    Path child;
    do {
      if (!IsRealChildFolder(entry)) continue;
      if (!FormatPath(child, "%s\\%s", folder, entry.cFileName) || !PatternFits(child)) continue;
      visited += WalkFolderTree(child, visit, postOrder);
    } while (platform::FindNextFileA(search, &entry));
    platform::FindClose(search);
  }

  if (postOrder != 0) return visit(folder);
  return visited;
}
