// The folders a dry run would have created, held as names only.
#include "platform/common/dry_run.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <string>

#include "platform/system.h"

namespace platform::dry_run {
namespace {

bool dryRunActive = false;
std::set<std::string> madeFolders;
// The search FindMadeFolder hands out: its address is the handle, never a backend's.
char madeFolderSearch;

// `path` as Windows compares it: backslashes, letters in one case as Wine folds them, no
// trailing separator.
std::string Key(const char* path) {
  std::string key = FoldedName(SystemTextToUtf8(path));
  std::replace(key.begin(), key.end(), '/', '\\');
  while (key.size() > 1 && key.back() == '\\' && key[key.size() - 2] != ':') key.pop_back();
  return key;
}

// The folder above `path`, "." for a bare name.
std::string FolderAbove(const char* path) {
  const std::string_view parent = ParentOf(path);
  return parent.empty() ? "." : std::string(parent);
}

}  // namespace

void SetActive(bool active) {
  dryRunActive = active;
  madeFolders.clear();
}

bool Active() { return dryRunActive; }

int MakeFolder(const char* path) {
  if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) {
    errno = EEXIST;
    return -1;
  }
  const DWORD parent = GetFileAttributesA(FolderAbove(path).c_str());
  if (parent == INVALID_FILE_ATTRIBUTES || (parent & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    errno = parent == INVALID_FILE_ATTRIBUTES ? ENOENT : ENOTDIR;
    return -1;
  }
  madeFolders.insert(Key(path));
  return 0;
}

bool IsMadeFolder(const char* path) {
  return !madeFolders.empty() && madeFolders.count(Key(path)) != 0;
}

HANDLE FindMadeFolder(const char* pattern, WIN32_FIND_DATAA* data) {
  const std::size_t length = std::strlen(pattern);
  // As the directory search, a trailing separator names no entry.
  if (length == 0 || IsPathSeparator(pattern[length - 1]) || !IsMadeFolder(pattern)) {
    return INVALID_HANDLE_VALUE;
  }
  const std::string_view name = NameOf(pattern);
  data->dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
  const std::size_t nameLength = std::min(name.size(), sizeof data->cFileName - 1);
  std::memcpy(data->cFileName, name.data(), nameLength);
  data->cFileName[nameLength] = '\0';
  return &madeFolderSearch;
}

bool IsMadeFolderSearch(HANDLE search) { return search == &madeFolderSearch; }

}  // namespace platform::dry_run
