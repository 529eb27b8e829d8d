// POSIX backend: what the process knows of itself: its command line, executable, id and
// the Windows version it reports.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/posix_system.h"

namespace platform {
namespace {

std::string commandLine;

bool HoldsBlank(const char* argument) { return std::strpbrk(argument, " \t") != nullptr; }

}  // namespace

void posixInitialiseCommandLine(int argc, char** argv) {
  commandLine.clear();
  for (int i = 0; i < argc && argv[i] != nullptr; ++i) {
    if (i > 0) commandLine += ' ';
    // An empty argument is quoted too, so that it is not lost between two blanks.
    const bool quoted = argv[i][0] == '\0' || HoldsBlank(argv[i]);
    if (quoted) commandLine += '"';
    commandLine += argv[i];
    if (quoted) commandLine += '"';
  }
}

const char* posixGetCommandLine() { return commandLine.c_str(); }

DWORD posixGetModuleFileName(void* module, char* out, DWORD size) {
  if (module != nullptr) {
    posixSetLastError(kErrorModNotFound);
    return 0;
  }
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof path) {
    posixSetLastError(length < 0 ? posixErrorOfErrno(errno) : ERROR_FILENAME_EXCED_RANGE);
    return 0;
  }
  // As on Windows: a buffer too small gets the cut, terminated path, the full size as the
  // result, and ERROR_INSUFFICIENT_BUFFER, so a caller can tell it was cut.
  const auto pathLength = static_cast<DWORD>(length);
  if (size == 0 || out == nullptr) {
    posixSetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (pathLength >= size) {
    std::memcpy(out, path, size - 1);
    out[size - 1] = '\0';
    posixSetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(out, path, pathLength);
  out[pathLength] = '\0';
  return pathLength;
}

DWORD posixGetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

BOOL posixGetVersion(OSVERSIONINFOA* info) {
  if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
    posixSetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // What Wine reports to a program that declares no newer system in its manifest.
  info->dwMajorVersion = 6;
  info->dwMinorVersion = 2;
  info->dwBuildNumber = 9200;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  info->szCSDVersion[0] = '\0';
  return TRUE;
}

}  // namespace platform
