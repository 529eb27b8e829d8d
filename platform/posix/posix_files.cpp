// POSIX backend: calls on one file or folder (attributes, identity, existence, folder
// creation, opening a stream), with Windows paths and Windows' answers.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/posix_system.h"

namespace platform {
namespace {

constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

bool IsReadOnlyFile(const NativePath& native) {
  return native.exists && posixIsReadOnlyFile(native.status);
}

// Translates a path for a Win32-style call; false with the last error set when it cannot
// be translated or, with `mustExist`, does not exist.
bool TranslateForCall(const char* path, bool mustExist, NativePath& native) {
  const DWORD error = posixTranslatePath(path, native);
  if (error != ERROR_SUCCESS) {
    posixSetLastError(error);
    return false;
  }
  if (mustExist && !native.exists) {
    posixSetLastError(native.missing);
    return false;
  }
  return true;
}

// The same for a run-time library call, which reports through errno.
bool TranslateForLibrary(const char* path, NativePath& native) {
  const DWORD error = posixTranslatePath(path, native);
  if (error != ERROR_SUCCESS) {
    errno = posixErrnoOfError(error);
    return false;
  }
  return true;
}

// Windows' run-time library says ENOENT where a component of the path is a file, and
// EACCES where a folder is opened as a file.
int FailForLibrary() {
  if (errno == ENOTDIR) errno = ENOENT;
  if (errno == EISDIR) errno = EACCES;
  return -1;
}

// A Win32-style failure, from the errno of the system call that failed.
BOOL FailWithErrno() {
  posixSetLastError(posixErrorOfErrno(errno));
  return FALSE;
}

bool OpensForWriting(const char* mode) {
  for (const char* c = mode; *c != '\0'; ++c) {
    if (*c == 'w' || *c == 'a' || *c == '+') return true;
  }
  return false;
}

// The open flags of an fopen mode ("r", "w" or "a", then "b", "+", "x" or "e" in any
// order); -1 for a mode fopen would not take.
int OpenFlagsOf(const char* mode) {
  int flags = 0;
  switch (mode[0]) {
    case 'r':
      flags = O_RDONLY;
      break;
    case 'w':
      flags = O_WRONLY | O_CREAT | O_TRUNC;
      break;
    case 'a':
      flags = O_WRONLY | O_CREAT | O_APPEND;
      break;
    default:
      return -1;
  }
  for (const char* c = mode + 1; *c != '\0'; ++c) {
    if (*c == '+') flags = (flags & ~O_ACCMODE) | O_RDWR;
    if (*c == 'x') flags |= O_EXCL;
    if (*c == 'e') flags |= O_CLOEXEC;
  }
  return flags;
}

// The stat the open of a file took of its descriptor, and of a stream opened for reading
// that descriptor's, kept for the first look at the open stream, which follows at once: one
// call a file fewer, and no change by others can fall between the two that would not as
// well have come just after the second.
struct TakenStatus {
  int fd = -1;
  std::FILE* stream = nullptr;
  struct stat status {};
};
TakenStatus takenStatus;

// `fd`, opened without waiting, when it is a regular file, its status flags then the
// caller's `flags` alone (O_NONBLOCK goes); else closed, -1 and errno as Windows tells it: a
// folder EACCES, anything else but a file kNotRegularFileErrno.
int KeptIfRegular(int fd, int flags) {
  takenStatus = {};
  struct stat status {};
  int error = 0;
  if (fstat(fd, &status) != 0) {
    error = errno;
  } else if (S_ISDIR(status.st_mode)) {
    error = EACCES;
  } else if (!S_ISREG(status.st_mode)) {
    error = kNotRegularFileErrno;
  } else if (fcntl(fd, F_SETFL, flags) != 0) {
    error = errno;
  }
  if (error == 0) {
    takenStatus = {fd, nullptr, status};
    return fd;
  }
  close(fd);
  errno = error;
  return -1;
}

// A file opened for writing is never reached through a link of its own: a link there is
// refused (ELOOP), so nothing is written where it leads. A folder fails as on Windows. A
// FIFO, socket or device is refused too, and is not opened where the entry shows it: a
// FIFO without a reader would hold the writer for ever. The open does not wait either, in
// case the entry was swapped for one meanwhile.
int OpenForWriting(const NativePath& native, int flags) {
  if (native.exists && !S_ISREG(native.status.st_mode) && !S_ISDIR(native.status.st_mode) &&
      !S_ISLNK(native.status.st_mode)) {
    errno = kNotRegularFileErrno;
    return -1;
  }
  const int fd =
      open(native.path.c_str(), flags | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return FailForLibrary();
  return KeptIfRegular(fd, flags);
}

}  // namespace

// Told by the write bits, not by who runs the program, so that root sees what any user
// sees. A link is none: replacing or removing it leaves what it leads to alone.
bool posixIsReadOnlyFile(const struct stat& entry) {
  return S_ISREG(entry.st_mode) && (entry.st_mode & kWriteBits) == 0;
}

// The type is looked at before the open, so that no FIFO or device is opened when that can
// be told, and again on the descriptor opened without waiting, in case the entry was
// swapped in between. An entry whose lstat the caller has, and which is a regular file,
// is opened at once, refusing a link met on the way; only a link, or an entry swapped for
// one meanwhile, is looked up through its folder and followed.
int posixOpenRegularForReading(const std::string& path, int flags, const struct stat* entry) {
  constexpr int kOpenFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = -1;
  if (entry != nullptr && S_ISREG(entry->st_mode)) {
    fd = posixOpenSourceEntry(path, flags | kOpenFlags);
    if (fd < 0 && errno != ELOOP) return FailForLibrary();
  }
  struct stat status {};
  if (fd < 0) {
    const SourcePath source(path);
    if (source.folder() == -1) return FailForLibrary();
    if (fstatat(source.folder(), source.name(), &status, 0) != 0) return FailForLibrary();
    if (S_ISDIR(status.st_mode)) {
      errno = EACCES;
      return -1;
    }
    if (!S_ISREG(status.st_mode)) {
      errno = kNotRegularFileErrno;
      return -1;
    }
    fd = openat(source.folder(), source.name(), flags | kOpenFlags);
    if (fd < 0) return FailForLibrary();
  }
  return KeptIfRegular(fd, flags);
}

DWORD posixAttributesOf(const struct stat& entry, const struct stat& target, dev_t folderDevice) {
  DWORD attributes = S_ISDIR(target.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  if ((target.st_mode & kWriteBits) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
  // A link to a folder is a reparse point, as a junction is, and so is a folder on another
  // file system, as a mounted folder is: a walk that passes over reparse points neither
  // leaves its tree nor its file system. A link to a file reads as the file, as in Wine.
  const bool mountPoint = S_ISDIR(entry.st_mode) && entry.st_dev != folderDevice;
  if (S_ISDIR(target.st_mode) && (S_ISLNK(entry.st_mode) || mountPoint)) {
    attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  }
  return attributes;
}

bool posixAttributesOfPath(const NativePath& native, DWORD& attributes) {
  struct stat target = native.status;
  if (S_ISLNK(target.st_mode) && stat(native.path.c_str(), &target) != 0) return false;
  // Only a folder that is no link can be a mount point; its folder tells.
  struct stat folder = native.status;
  if (S_ISDIR(native.status.st_mode) && stat(posixParentOf(native.path).c_str(), &folder) != 0) {
    folder = native.status;
  }
  attributes = posixAttributesOf(native.status, target, folder.st_dev);
  return true;
}

DWORD posixGetFileAttributes(const char* path) {
  NativePath native;
  if (!TranslateForCall(path, false, native)) return INVALID_FILE_ATTRIBUTES;
  // As Wine gives a device's.
  if (native.namesDevice) return FILE_ATTRIBUTE_ARCHIVE;
  if (!native.exists) {
    posixSetLastError(native.missing);
    return INVALID_FILE_ATTRIBUTES;
  }
  DWORD attributes = 0;
  if (!posixAttributesOfPath(native, attributes)) {
    posixSetLastError(posixErrorOfErrno(errno));
    return INVALID_FILE_ATTRIBUTES;
  }
  return attributes;
}

BOOL posixGetFileIdentity(const char* path, FileIdentity* identity) {
  if (identity == nullptr) {
    posixSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  NativePath native;
  if (!TranslateForCall(path, true, native)) return FALSE;
  // The lstat of an entry that is no link is already that of the file.
  struct stat status = native.status;
  if (S_ISLNK(status.st_mode) && stat(native.path.c_str(), &status) != 0) return FailWithErrno();
  identity->volume = static_cast<std::uint64_t>(status.st_dev);
  identity->index = static_cast<std::uint64_t>(status.st_ino);
  return TRUE;
}

BOOL posixGetOpenFileState(std::FILE* stream, OpenFileState* state) {
  struct stat status {};
  if (takenStatus.stream != nullptr && takenStatus.stream == stream &&
      takenStatus.fd == fileno(stream)) {
    status = takenStatus.status;
  } else if (fstat(fileno(stream), &status) != 0) {
    return FALSE;
  }
  takenStatus = {};
  state->bytes = static_cast<std::uint64_t>(status.st_size);
  state->changed = static_cast<std::uint64_t>(status.st_ctim.tv_sec) * 1000000000u +
                   static_cast<std::uint64_t>(status.st_ctim.tv_nsec);
  state->identity.volume = static_cast<std::uint64_t>(status.st_dev);
  state->identity.index = static_cast<std::uint64_t>(status.st_ino);
  return TRUE;
}

// As Windows' _access: mode 0 (existence), 2 (write), 4 (read) or 6; only the read-only
// attribute can deny, so the answer does not depend on who runs the program.
int posixAccess(const char* path, int mode) {
  if ((mode & ~6) != 0) {
    errno = EINVAL;
    return -1;
  }
  NativePath native;
  if (!TranslateForLibrary(path, native)) return -1;
  if (native.namesDevice) return 0;
  if (!native.exists) {
    errno = posixErrnoOfError(native.missing);
    return -1;
  }
  struct stat status {};
  if (stat(native.path.c_str(), &status) != 0) return FailForLibrary();
  if ((mode & 2) != 0 && !S_ISDIR(status.st_mode) && (status.st_mode & kWriteBits) == 0) {
    errno = EACCES;
    return -1;
  }
  return 0;
}

int posixMakeFolder(const char* path) {
  NativePath native;
  if (!TranslateForLibrary(path, native)) return -1;
  // Wine makes no folder in a device's name.
  if (native.exists || native.namesDevice) {
    errno = EEXIST;
    return -1;
  }
  // Only in the destination tree does the folder above need to be reached link by link.
  const std::string parent = posixParentOf(native.path);
  const std::string name = native.path.substr(native.path.rfind('/') + 1);
  if (!posixInDestinationTree(parent)) {
    if (mkdir(native.path.c_str(), 0777) != 0) return FailForLibrary();
    posixNoteEntryMade(parent, name, DT_DIR, AT_FDCWD);
    return 0;
  }
  const int folder = posixOpenFolderToCreateIn(parent);
  if (folder < 0) return FailForLibrary();
  const int made = mkdirat(folder, name.c_str(), 0777);
  const int error = errno;
  if (made == 0) posixNoteEntryMade(parent, name, DT_DIR, folder);
  close(folder);
  errno = error;
  return made == 0 ? 0 : FailForLibrary();
}

// Streams are binary: the C library of this system translates nothing.
std::FILE* posixOpenFile(const char* path, const char* mode) {
  takenStatus = {};
  NativePath native;
  const int flags = mode != nullptr ? OpenFlagsOf(mode) : -1;
  if (flags < 0) {
    errno = EINVAL;
    return nullptr;
  }
  if (!TranslateForLibrary(path, native)) return nullptr;
  // Under Wine such a path opens the device: no file of that name is read or written.
  if (native.namesDevice) {
    errno = EINVAL;
    return nullptr;
  }
  const bool writing = OpensForWriting(mode);
  if (writing && IsReadOnlyFile(native)) {
    errno = EACCES;
    return nullptr;
  }
  const int fd = writing ? OpenForWriting(native, flags)
                         : posixOpenRegularForReading(native.path, flags,
                                                      native.exists ? &native.status : nullptr);
  if (fd < 0) return nullptr;
  std::FILE* const stream = fdopen(fd, mode);
  if (stream == nullptr) {
    const int error = errno;
    close(fd);
    errno = error;
    return nullptr;
  }
  // A stream only read from is read in whole blocks, which need no buffer of the stream's
  // own: unbuffered, glibc reads straight into the caller's block and spares the fstat it
  // makes to size a buffer.
  if (!writing) setvbuf(stream, nullptr, _IONBF, 0);
  // Of a stream written to, the status would lag behind its own writes.
  if (!writing && takenStatus.fd == fd) takenStatus.stream = stream;
  return stream;
}

void posixMarkStreamFailed(std::FILE* stream) {
  // glibc keeps the error indicator in the stream's flags; ferror reads this bit.
  if (stream != nullptr) stream->_flags |= _IO_ERR_SEEN;
}

}  // namespace platform
