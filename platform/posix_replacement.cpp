// POSIX backend: replacement files. Unnamed (O_TMPFILE) where the file system has them, so
// that a killed process leaves nothing; named from their creation on elsewhere, with the
// interrupt service removing the name should the process be interrupted.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/interrupt.h"
#include "platform/posix_system.h"

namespace platform {

struct ReplacementFile {
  // The paths as the caller wrote them, for the rename, and the temporary one translated.
  std::string target;
  std::string temporary;
  std::string temporaryNative;
  std::FILE* stream = nullptr;
  // Of an unnamed file: a second descriptor, which keeps the file alive and linkable once
  // its stream is closed, so that the stream's close is checked before anything is named.
  int linkable = -1;
  // Whether `temporaryNative` names the file now; while it does, it is remembered by the
  // interrupt service.
  bool named = false;
};

namespace {

// How a file system says it has no unnamed files; EISDIR comes from kernels that do not
// know O_TMPFILE and open the folder itself.
bool LacksUnnamedFiles(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// Opens a new file named `replacement.temporaryNative`, replacing a file a killed process
// left there; a descriptor, or -1 with errno set.
int OpenNamed(ReplacementFile& replacement) {
  const char* const path = replacement.temporaryNative.c_str();
  RememberTemporaryFile(path);
  unlink(path);
  const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int error = errno;
    ForgetTemporaryFile();
    errno = error;
    return -1;
  }
  replacement.named = true;
  return fd;
}

// Opens an unnamed file in `folder`, or a named one where the file system has no unnamed
// files; a descriptor, or -1 with errno set.
int OpenUnnamedOrNamed(ReplacementFile& replacement, const std::string& folder) {
  const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return LacksUnnamedFiles(errno) ? OpenNamed(replacement) : -1;
  replacement.linkable = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (replacement.linkable < 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// Gives the closed unnamed file the temporary name, replacing a file a killed process left
// there. The process has it open, so /proc names it; false with the last error set.
bool LinkUnnamed(ReplacementFile& replacement) {
  const char* const path = replacement.temporaryNative.c_str();
  RememberTemporaryFile(path);
  unlink(path);
  char descriptorPath[32];
  std::snprintf(descriptorPath, sizeof descriptorPath, "/proc/self/fd/%d", replacement.linkable);
  if (linkat(AT_FDCWD, descriptorPath, AT_FDCWD, path, AT_SYMLINK_FOLLOW) != 0) {
    posixSetLastError(posixErrorOfErrno(errno));
    ForgetTemporaryFile();
    return false;
  }
  replacement.named = true;
  return true;
}

}  // namespace

ReplacementFile* posixCreateReplacementFile(const char* target, const char* temporary, bool named) {
  NativePath native;
  if (const DWORD error = posixTranslatePath(temporary, native); error != ERROR_SUCCESS) {
    errno = posixErrnoOfError(error);
    return nullptr;
  }
  if (!native.exists && native.missing != ERROR_FILE_NOT_FOUND) {
    errno = posixErrnoOfError(native.missing);
    return nullptr;
  }
  // A folder cannot be opened as a file, as on Windows.
  if (native.exists && S_ISDIR(native.status.st_mode)) {
    errno = EACCES;
    return nullptr;
  }
  auto* const replacement = new ReplacementFile{target, temporary, native.path};
  const int fd = named ? OpenNamed(*replacement)
                       : OpenUnnamedOrNamed(*replacement, posixParentOf(native.path));
  if (fd >= 0) replacement->stream = fdopen(fd, "wb");
  if (replacement->stream == nullptr) {
    const int error = errno;
    if (fd >= 0) close(fd);
    posixReleaseReplacementFile(replacement);
    errno = error;
    return nullptr;
  }
  return replacement;
}

std::FILE* posixReplacementStream(ReplacementFile* replacement) { return replacement->stream; }

BOOL posixCloseReplacementStream(ReplacementFile* replacement) {
  std::FILE* const stream = replacement->stream;
  replacement->stream = nullptr;
  const bool failedBefore = std::ferror(stream) != 0;
  if (std::fclose(stream) != 0) return FALSE;
  if (failedBefore) {
    errno = EIO;
    return FALSE;
  }
  return TRUE;
}

BOOL posixReplaceTarget(ReplacementFile* replacement) {
  if (!replacement->named && !LinkUnnamed(*replacement)) return FALSE;
  if (!posixMoveFile(replacement->temporary.c_str(), replacement->target.c_str(),
                     MOVEFILE_REPLACE_EXISTING)) {
    return FALSE;
  }
  replacement->named = false;
  ForgetTemporaryFile();
  return TRUE;
}

void posixReleaseReplacementFile(ReplacementFile* replacement) {
  if (replacement->stream != nullptr) std::fclose(replacement->stream);
  if (replacement->named) {
    unlink(replacement->temporaryNative.c_str());
    ForgetTemporaryFile();
  }
  if (replacement->linkable >= 0) close(replacement->linkable);
  delete replacement;
}

}  // namespace platform
