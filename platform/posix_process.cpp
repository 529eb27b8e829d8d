// POSIX backend: what the process knows of itself: its command line, executable, id and
// the Windows version it reports.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/posix_system.h"

namespace platform {
namespace {

std::vector<std::string> arguments;
std::string commandLine;

bool HoldsBlank(const std::string& argument) {
  return argument.find_first_of(" \t") != std::string::npos;
}

// The Windows form of a native path of the program, as Wine gives it to a program started
// from a Unix path: the drive whose folder holds the program's folder (the deepest such
// folder wins), then the rest with backslashes. The path as it is when no drive holds it;
// the program's own name is kept, even when it is a link.
std::string WindowsFormOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return path;
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  std::unique_ptr<char, void (*)(void*)> real(realpath(folder.c_str(), nullptr), std::free);
  if (!real) return path;
  const std::string resolved = real.get();
  const int drive = posixDriveHolding(resolved);
  if (drive < 0) return path;
  const std::size_t depth = posixDriveFolder(drive)->size();
  std::string windows = std::string(1, static_cast<char>('A' + drive)) + ":";
  std::string rest = depth == 1 ? resolved : resolved.substr(depth);
  for (char& c : rest) {
    if (c == '/') c = '\\';
  }
  windows += rest + "\\" + path.substr(slash + 1);
  return windows;
}

}  // namespace

void posixInitialiseCommandLine(int argc, char** argv) {
  arguments.assign(argv, argv + (argc > 0 ? argc : 0));
}

// Made when asked, so that the program's path names the drives the prefix has then.
const char* posixGetCommandLine() {
  commandLine.clear();
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string argument = i == 0 ? WindowsFormOf(arguments[0]) : arguments[i];
    if (i > 0) commandLine += ' ';
    // An empty argument is quoted too, so that it is not lost between two blanks.
    const bool quoted = argument.empty() || HoldsBlank(argument);
    if (quoted) commandLine += '"';
    commandLine += argument;
    if (quoted) commandLine += '"';
  }
  return commandLine.c_str();
}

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
  const std::string windows = WindowsFormOf(std::string(path, static_cast<std::size_t>(length)));
  // As on Windows: a buffer too small gets the cut, terminated path, the full size as the
  // result, and ERROR_INSUFFICIENT_BUFFER, so a caller can tell it was cut.
  const auto pathLength = static_cast<DWORD>(windows.size());
  if (size == 0 || out == nullptr) {
    posixSetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (pathLength >= size) {
    std::memcpy(out, windows.data(), size - 1);
    out[size - 1] = '\0';
    posixSetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(out, windows.data(), pathLength);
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
