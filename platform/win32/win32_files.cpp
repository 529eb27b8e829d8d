// Win32 backend: calls on one file or folder (attributes, identity, existence, folder
// creation, opening a stream), reached through the held trees where they lie in one.
#include <direct.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdint>

#include "platform/win32/win32_system.h"

namespace platform {
namespace {

// What an fopen mode ("r", "w" or "a", then "b" or "+" in any order) asks for.
struct OpenMode {
  char kind;
  bool update;
};

bool ParseMode(const char* mode, OpenMode& parsed) {
  if (mode == nullptr || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a')) return false;
  parsed = {mode[0], false};
  for (const char* c = mode + 1; *c != '\0'; ++c) {
    if (*c == '+') parsed.update = true;
  }
  return true;
}

int CrtFlagsOf(const OpenMode& mode) {
  const int access = mode.update ? _O_RDWR : (mode.kind == 'r' ? _O_RDONLY : _O_WRONLY);
  return access | _O_BINARY | (mode.kind == 'a' ? _O_APPEND : 0);
}

// Where `path` is reached, its folder held, as the run-time library's calls report: false
// with errno set when a folder on the way cannot be held.
class HeldPath {
 public:
  explicit HeldPath(const char* path)
      : fits_(win32FitsInPath(path)), parts_(win32SplitPath(path)), folder_(parts_.folder) {}
  bool reached() const { return fits_ && folder_.reached(); }
  std::string path() const { return folder_.PathOf(parts_.name); }

 private:
  bool fits_;
  PathParts parts_;
  HeldFolders folder_;
};

// Opens `path` for writing as `mode` asks, never through a reparse point of its own: a link
// there is refused (ELOOP), so nothing is written where it leads. A folder fails as Windows
// makes it (EACCES), and so does a read-only file, which the attribute is checked for too:
// Wine run by root would write it. What is no file on a disk (a device, a pipe) is refused.
HANDLE OpenForWriting(const char* path, const OpenMode& mode) {
  const HeldPath held(path);
  if (!held.reached()) return INVALID_HANDLE_VALUE;
  const ::DWORD access = GENERIC_WRITE | (mode.update ? GENERIC_READ : 0);
  const HANDLE file = ::CreateFileA(held.path().c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, mode.kind == 'r' ? OPEN_EXISTING : OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    win32FailWithLastError();
    return file;
  }
  ::BY_HANDLE_FILE_INFORMATION information{};
  const bool onDisk = ::GetFileType(file) == FILE_TYPE_DISK;
  const ::DWORD attributes =
      onDisk && ::GetFileInformationByHandle(file, &information) ? information.dwFileAttributes : 0;
  int error = 0;
  if (!onDisk) {
    error = kNotRegularFileErrno;
  } else if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    error = ELOOP;
  } else if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    error = EACCES;
  } else if (mode.kind == 'w' && !::SetEndOfFile(file)) {
    error = win32ErrnoOfError(::GetLastError());
  }
  if (error != 0) {
    ::CloseHandle(file);
    errno = error;
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

}  // namespace

DWORD win32GetFileAttributes(const char* path) {
  return win32FitsInPath(path) ? ::GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
}

BOOL win32IdentityOfHandle(HANDLE file, FileIdentity* identity) {
  ::BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(file, &information)) return FALSE;
  identity->volume = information.dwVolumeSerialNumber;
  identity->index =
      (std::uint64_t{information.nFileIndexHigh} << 32) | std::uint64_t{information.nFileIndexLow};
  return TRUE;
}

// Opened asking for no access, so that neither sharing nor the file's rights stand in the
// way, and with links followed, so that every path to a file names it.
BOOL win32GetFileIdentity(const char* path, FileIdentity* identity) {
  if (identity == nullptr) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!win32FitsInPath(path)) return FALSE;
  const OwnedHandle file(
      ::CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return file.valid() && win32IdentityOfHandle(file.get(), identity);
}

// One call on the handle under the stream; the last-write time is what a write moves. The
// volume serial is left out: an open file stays on its volume, and Wine under load has been
// seen to give one handle two serials a few milliseconds apart.
BOOL win32GetOpenFileState(std::FILE* stream, OpenFileState* state) {
  const auto file = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
  ::BY_HANDLE_FILE_INFORMATION information{};
  if (file == INVALID_HANDLE_VALUE || !::GetFileInformationByHandle(file, &information)) {
    errno = EIO;
    return FALSE;
  }
  state->bytes =
      (std::uint64_t{information.nFileSizeHigh} << 32) | std::uint64_t{information.nFileSizeLow};
  state->changed = (std::uint64_t{information.ftLastWriteTime.dwHighDateTime} << 32) |
                   std::uint64_t{information.ftLastWriteTime.dwLowDateTime};
  state->identity.volume = 0;
  state->identity.index =
      (std::uint64_t{information.nFileIndexHigh} << 32) | std::uint64_t{information.nFileIndexLow};
  return TRUE;
}

// Mode 0 (existence), 2 (write), 4 (read) or 6, as Windows' run-time library takes them.
int win32Access(const char* path, int mode) {
  if ((mode & ~6) != 0) {
    errno = EINVAL;
    return -1;
  }
  return win32FitsInPath(path) ? ::_access(path, mode) : -1;
}

int win32MakeFolder(const char* path) {
  const HeldPath held(path);
  if (!held.reached()) return -1;
  return ::_mkdir(held.path().c_str());
}

HANDLE win32OpenRegularForReading(const char* path) {
  const HeldPath held(path);
  if (!held.reached()) return INVALID_HANDLE_VALUE;
  const HANDLE file =
      ::CreateFileA(held.path().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    win32FailWithLastError();
    return file;
  }
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    ::CloseHandle(file);
    errno = kNotRegularFileErrno;
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

std::FILE* win32StreamOf(HANDLE file, int crtFlags, const char* mode) {
  const int descriptor = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(file), crtFlags);
  if (descriptor < 0) {
    const int error = errno;
    ::CloseHandle(file);
    errno = error;
    return nullptr;
  }
  std::FILE* const stream = ::_fdopen(descriptor, mode);
  if (stream == nullptr) {
    const int error = errno;
    ::_close(descriptor);
    errno = error;
  }
  return stream;
}

// Streams are binary whatever the mode says: the descriptor under them translates nothing.
std::FILE* win32OpenFile(const char* path, const char* mode) {
  OpenMode parsed{};
  if (!ParseMode(mode, parsed)) {
    errno = EINVAL;
    return nullptr;
  }
  const bool writing = parsed.kind != 'r' || parsed.update;
  const HANDLE file = writing ? OpenForWriting(path, parsed) : win32OpenRegularForReading(path);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  return win32StreamOf(file, CrtFlagsOf(parsed), mode);
}

void win32MarkStreamFailed(std::FILE* stream) {
  // The run-time library keeps the error indicator in the stream's flags; ferror reads it.
  if (stream != nullptr) stream->_flag |= _IOERR;
}

}  // namespace platform
