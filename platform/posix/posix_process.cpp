// POSIX backend: what the process knows of itself: its command line, executable and the
// Windows version it reports.
#include <pwd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/call_results.h"
#include "platform/posix/posix_system.h"

namespace platform {
namespace {

std::vector<std::string> arguments;
std::string commandLine;

// The first token for a program whose path no first token can hold: a bare name, which
// leaves the installer folder to the running executable.
constexpr const char* kStandInName = "tolvanConfigInstaller";

// Whether `text` holds a character at which the command-line tokenizer splits a bare
// token (a line feed ends its scan instead, which no quoting helps).
bool HoldsWhitespace(const std::string& text) {
  return text.find_first_of(" \t\r") != std::string::npos;
}

// Whether the command-line tokenizer gives `token` back whole as the first token: quoted
// when it holds whitespace, bare otherwise. Neither form holds a line feed (it ends the
// scan), nor a double quote together with whitespace, nor one at the start (both would
// end or begin a quoted token).
bool WritableAsFirstToken(const std::string& token) {
  if (token.empty() || token.find('\n') != std::string::npos) return false;
  const bool holdsQuote = token.find('"') != std::string::npos;
  return !holdsQuote || (!HoldsWhitespace(token) && token[0] != '"');
}

// Whether a Windows path can name the native `path` and nothing else: no component holds
// a backslash (a separator there), '*' or '?' (wildcards), or ends in a dot or a blank
// (which Windows paths drop), and the last holds no colon (which the cut of the installer
// folder would take for a drive's).
bool NameableAsWindowsPath(const std::string& path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view component(path.data() + start, end - start);
    if (UnnameableReason(component)) return false;
    if (end == path.size() && component.find(':') != std::string_view::npos) return false;
    start = end + 1;
  }
  return true;
}

// The program's own path with every link resolved, its last component's too, so that it
// names the folder that holds the program file. A path that names nothing is kept.
std::string ResolvedProgramPath(const std::string& path) {
  if (path.find('/') == std::string::npos) return path;
  std::unique_ptr<char, void (*)(void*)> real(realpath(path.c_str(), nullptr), std::free);
  return real ? std::string(real.get()) : path;
}

// The Windows form of a native path of the program, as Wine gives it to a program started
// from a Unix path: the drive whose folder holds the program's folder (the deepest such
// folder wins), else Wine's name of the native root; then the rest with
// backslashes. The path as it is when its folder cannot be resolved; the program's own
// name is kept, even when it is a link.
std::string WindowsFormOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return path;
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  std::unique_ptr<char, void (*)(void*)> real(realpath(folder.c_str(), nullptr), std::free);
  if (!real) return path;
  const std::string resolved = real.get();
  const int drive = posixDriveHolding(resolved);
  std::string windows(kPosixNativeRoot);
  std::string rest = resolved == "/" ? std::string() : resolved;
  if (drive >= 0) {
    const std::size_t depth = posixDriveFolder(drive)->size();
    windows = std::string(1, static_cast<char>('A' + drive)) + ":";
    rest = depth == 1 ? resolved : resolved.substr(depth);
  }
  for (char& c : rest) {
    if (c == '/') c = '\\';
  }
  windows += rest + "\\" + path.substr(slash + 1);
  return windows;
}

// The program's own path as the first token of the command line: the Windows form of its
// real path, or the stand-in name where no first token could hold that path whole.
std::string FirstToken(const std::string& program) {
  const std::string resolved = ResolvedProgramPath(program);
  const bool native = resolved.find('/') != std::string::npos;
  const std::string windows = WindowsFormOf(resolved);
  if ((native && !NameableAsWindowsPath(resolved)) || !WritableAsFirstToken(windows)) {
    return kStandInName;
  }
  return HoldsWhitespace(windows) ? "\"" + windows + "\"" : windows;
}

}  // namespace

void posixInitialiseCommandLine(int argc, char** argv) {
  arguments.assign(argv, argv + (argc > 0 ? argc : 0));
}

// Made when asked, so that the program's path names the drives the prefix has then.
const char* posixGetCommandLine() {
  commandLine.clear();
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i == 0) {
      commandLine += FirstToken(arguments[0]);
      continue;
    }
    const std::string& argument = arguments[i];
    commandLine += ' ';
    // An empty argument is quoted too, so that it is not lost between two blanks.
    const bool quoted = argument.empty() || HoldsWhitespace(argument);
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
  const std::string native(path, static_cast<std::size_t>(length));
  // A path no Windows path can name is not given in a form that names another one.
  if (!NameableAsWindowsPath(native)) {
    posixSetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  return CopyModuleFileName(WindowsFormOf(native), out, size, posixSetLastError);
}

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

int posixStderrTerminalColumns() {
  if (isatty(STDERR_FILENO) == 0) return 0;
  constexpr int kUntoldWidth = 80;
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return kUntoldWidth;
  return size.ws_col;
}

// The user by the effective id, as files made are owned; its number where no name is known.
RunIdentity posixRunIdentity() {
  RunIdentity identity;
  identity.build = "linux";
  const uid_t uid = geteuid();
  const passwd* entry = getpwuid(uid);
  identity.user = entry != nullptr ? entry->pw_name : std::to_string(uid);
  char host[HOST_NAME_MAX + 1] = "";
  if (gethostname(host, sizeof host - 1) == 0) identity.host = host;
  identity.processId = static_cast<unsigned long>(getpid());
  identity.winePrefix = posixPrefix();
  return identity;
}

}  // namespace platform
