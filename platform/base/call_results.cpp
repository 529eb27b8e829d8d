#include "platform/base/call_results.h"

#include <cerrno>
#include <cstring>

#include "platform/system.h"

namespace platform {

// Windows' run-time library fails the close of a stream that had failed, without a word in
// errno, so the earlier failure is told first.
BOOL CloseStreamChecked(std::FILE* stream) {
  const bool failedBefore = std::ferror(stream) != 0;
  const bool closed = std::fclose(stream) == 0;
  if (failedBefore) {
    errno = EIO;
    return FALSE;
  }
  return closed ? TRUE : FALSE;
}

// As on Windows, so that a caller can tell a cut path by the result and the last error.
DWORD CopyModuleFileName(const std::string& path, char* out, DWORD size,
                         void (*setLastError)(DWORD)) {
  if (size == 0 || out == nullptr) {
    setLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const auto pathLength = static_cast<DWORD>(path.size());
  if (pathLength >= size) {
    std::memcpy(out, path.data(), size - 1);
    out[size - 1] = '\0';
    setLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(out, path.data(), pathLength);
  out[pathLength] = '\0';
  return pathLength;
}

std::string SettingsFileRefusal(SettingsFileRead result) {
  switch (result) {
    case SettingsFileRead::Folder:
      return "is a folder";
    case SettingsFileRead::SpecialFile:
      return "is not a regular file (a FIFO, socket or device)";
    case SettingsFileRead::TooLarge:
      return "is larger than " + std::to_string(kSettingsFileLimit >> 20) + " MiB";
    case SettingsFileRead::Read:
    case SettingsFileRead::Failed:
      break;
  }
  return "";
}

}  // namespace platform
