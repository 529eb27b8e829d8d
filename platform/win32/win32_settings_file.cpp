// Win32 backend: the files the program takes its settings from, read whole, within the
// bound, and only when they are files on a disk.
#include <algorithm>
#include <cerrno>

#include "platform/win32/win32_system.h"

namespace platform {

// The file is opened first, so that what is judged is what is read; a folder, which cannot
// be opened so, is told by its attributes. The read stops one byte past the bound, so that
// a file that grows meanwhile is refused rather than read without end.
SettingsFileRead win32ReadSettingsFile(const char* path, std::string* content) {
  const OwnedHandle file(win32OpenRegularForReading(path));
  if (!file.valid()) {
    if (errno == kNotRegularFileErrno) return SettingsFileRead::SpecialFile;
    const ::DWORD attributes = win32GetFileAttributes(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return SettingsFileRead::Folder;
    }
    return SettingsFileRead::Failed;
  }
  ::LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size)) {
    win32FailWithLastError();
    return SettingsFileRead::Failed;
  }
  if (static_cast<unsigned long long>(size.QuadPart) > kSettingsFileLimit) {
    return SettingsFileRead::TooLarge;
  }
  content->clear();
  content->reserve(static_cast<std::size_t>(size.QuadPart));
  char buffer[65536];
  while (content->size() <= kSettingsFileLimit) {
    const std::size_t wanted = std::min(sizeof buffer, kSettingsFileLimit + 1 - content->size());
    ::DWORD got = 0;
    if (!::ReadFile(file.get(), buffer, static_cast<::DWORD>(wanted), &got, nullptr)) {
      win32FailWithLastError();
      return SettingsFileRead::Failed;
    }
    if (got == 0) break;
    content->append(buffer, got);
  }
  if (content->size() > kSettingsFileLimit) {
    content->clear();
    return SettingsFileRead::TooLarge;
  }
  return SettingsFileRead::Read;
}

}  // namespace platform
