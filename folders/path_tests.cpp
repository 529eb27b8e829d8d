/*
 * Both tests share one helper that runs a single directory search and reduces its first match to
 * attributes, with INVALID_FILE_ATTRIBUTES standing for no match.
 */
#include "folders/path_tests.h"

#include "folders/entry_kind.h"
#include "platform/system.h"

namespace {

// The attributes of the first entry found for `path`, or INVALID_FILE_ATTRIBUTES.
platform::DWORD FirstEntryAttributes(const char* path) {
  platform::WIN32_FIND_DATAA entry;
  const platform::HANDLE search = platform::FindFirstFileA(path, &entry);
  if (search == platform::INVALID_HANDLE_VALUE) return platform::INVALID_FILE_ATTRIBUTES;
  // Closed after one match, so further wildcard matches are never looked at.
  platform::FindClose(search);
  return entry.dwFileAttributes;
}

}  // namespace

int FileExists(const char* path) {
  return FirstEntryAttributes(path) != platform::INVALID_FILE_ATTRIBUTES ? 1 : 0;
}

int FolderExists(const char* path) { return IsFolderEntry(FirstEntryAttributes(path)) ? 1 : 0; }
