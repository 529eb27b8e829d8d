#include "folders/path_tests.h"

#include "platform/system.h"

namespace {

// The attributes of the first entry found for `path`, or INVALID_FILE_ATTRIBUTES.
platform::DWORD FirstEntryAttributes(const char* path) {
  platform::WIN32_FIND_DATAA entry;
  const platform::HANDLE search = platform::FindFirstFileA(path, &entry);
  if (search == platform::INVALID_HANDLE_VALUE) return platform::INVALID_FILE_ATTRIBUTES;
  platform::FindClose(search);
  return entry.dwFileAttributes;
}

}  // namespace

int FileExists(const char* path) {
  return FirstEntryAttributes(path) != platform::INVALID_FILE_ATTRIBUTES ? 1 : 0;
}

int FolderExists(const char* path) {
  const platform::DWORD attributes = FirstEntryAttributes(path);
  if (attributes == platform::INVALID_FILE_ATTRIBUTES) return 0;
  return (attributes & platform::FILE_ATTRIBUTE_DIRECTORY) != 0 ? 1 : 0;
}
