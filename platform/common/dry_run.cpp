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

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// `path` as Windows compares it: backslashes, A to Z lower-cased, no trailing separator.
std::string Key(const char* path) {
  std::string key(path);
  for (char& c : key) {
    if (c == '/') c = '\\';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  while (key.size() > 1 && key.back() == '\\' && key[key.size() - 2] != ':') key.pop_back();
  return key;
}

// The folder above `path`; a drive's root keeps its separator ("C:\" for "C:\kelvo").
std::string ParentOf(const std::string& path) {
  std::size_t end = path.size();
  while (end > 0 && IsSeparator(path[end - 1])) --end;
  while (end > 0 && !IsSeparator(path[end - 1])) --end;
  if (end == 0) return ".";
  const bool rootFollows = end == 1 || path[end - 2] == ':';
  return path.substr(0, rootFollows ? end : end - 1);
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
  const DWORD parent = GetFileAttributesA(ParentOf(path).c_str());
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
  if (length == 0 || IsSeparator(pattern[length - 1]) || !IsMadeFolder(pattern)) {
    return INVALID_HANDLE_VALUE;
  }
  const char* name = pattern + length;
  while (name > pattern && !IsSeparator(name[-1])) --name;
  data->dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
  const std::size_t nameLength = std::min(std::strlen(name), sizeof data->cFileName - 1);
  std::memcpy(data->cFileName, name, nameLength);
  data->cFileName[nameLength] = '\0';
  return &madeFolderSearch;
}

bool IsMadeFolderSearch(HANDLE search) { return search == &madeFolderSearch; }

}  // namespace platform::dry_run
