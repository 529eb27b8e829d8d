// POSIX backend: replacement files. Unnamed (O_TMPFILE) where the file system has them and
// /proc can name them, so that a killed process leaves nothing; named from their creation
// on elsewhere, with the interrupt service removing the name should the process be
// interrupted. Every step works in the target's folder, opened once; a name is taken only
// where none stood, and removed only while it is still the file's own.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/common/interrupt.h"
#include "platform/common/system_backend.h"
#include "platform/posix/posix_system.h"

namespace platform {

struct ReplacementFile {
  // The target's folder, opened once, its native path (for the interrupt service) and the
  // target's name in it.
  int folder = -1;
  std::string folderPath;
  std::string targetName;
  std::FILE* stream = nullptr;
  // Of an unnamed file: a second descriptor, which keeps the file alive and linkable once
  // its stream is closed, so that the stream's close is checked before anything is named.
  int linkable = -1;
  // The file's device and inode, which tell whether a name in the folder is still its own.
  struct stat identity {};
  // The name the file bears while `named`; while it does, it is remembered by the
  // interrupt service.
  std::string name;
  bool named = false;
};

namespace {

// How a file system says it has no unnamed files; EISDIR comes from kernels that do not
// know O_TMPFILE and open the folder itself.
bool LacksUnnamedFiles(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// The permission bits the file's source has, without the set-id and sticky bits and always
// writable by the owner; those of a new file without a source.
mode_t ModeFrom(std::FILE* source) {
  struct stat status {};
  if (source == nullptr || fstat(fileno(source), &status) != 0) return 0666;
  return (status.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO)) | S_IWUSR;
}

// Now that the file bears `name`, it is remembered, so that an interrupt removes it.
void TakeName(ReplacementFile& replacement, std::string name) {
  replacement.name = std::move(name);
  replacement.named = true;
  RememberTemporaryFile((replacement.folderPath + "/" + replacement.name).c_str());
}

bool BearsItsName(const ReplacementFile& replacement) {
  struct stat status {};
  return replacement.named &&
         fstatat(replacement.folder, replacement.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
         status.st_dev == replacement.identity.st_dev &&
         status.st_ino == replacement.identity.st_ino;
}

// Creates a new file under a name no entry of the folder has; a descriptor, or -1 with
// errno set.
int OpenNamed(ReplacementFile& replacement, mode_t mode) {
  for (int attempt = 0; attempt < kReplacementNameAttempts; ++attempt) {
    std::string name = ReplacementCandidateName();
    const int fd = openat(replacement.folder, name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      TakeName(replacement, std::move(name));
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// The path by which /proc names the process's open descriptor `fd`, which is how an
// unnamed file is given a name.
std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Opens an unnamed file in the folder, or a named one where the file system has no unnamed
// files or no /proc is mounted to name one by (a chroot); a descriptor, or -1 with errno
// set.
int OpenUnnamedOrNamed(ReplacementFile& replacement, mode_t mode) {
  const int fd = openat(replacement.folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd < 0) return LacksUnnamedFiles(errno) ? OpenNamed(replacement, mode) : -1;
  if (access(DescriptorPath(fd).c_str(), F_OK) != 0) {
    close(fd);
    return OpenNamed(replacement, mode);
  }
  replacement.linkable = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (replacement.linkable < 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// Gives the closed unnamed file a name no entry of the folder has. The process has it
// open, so /proc names it; false with the last error set.
bool LinkUnnamed(ReplacementFile& replacement) {
  const std::string descriptorPath = DescriptorPath(replacement.linkable);
  for (int attempt = 0; attempt < kReplacementNameAttempts; ++attempt) {
    std::string name = ReplacementCandidateName();
    if (linkat(AT_FDCWD, descriptorPath.c_str(), replacement.folder, name.c_str(),
               AT_SYMLINK_FOLLOW) == 0) {
      TakeName(replacement, std::move(name));
      return true;
    }
    if (errno != EEXIST) break;
  }
  posixSetLastError(posixErrorOfErrno(errno));
  return false;
}

// Whether the target may be replaced as MoveFileExA would: not a folder, nor a file that
// nobody may write. A link may: the rename replaces the link itself.
bool TargetIsReplaceable(const ReplacementFile& replacement) {
  struct stat status {};
  if (fstatat(replacement.folder, replacement.targetName.c_str(), &status, AT_SYMLINK_NOFOLLOW) !=
      0) {
    return true;
  }
  return !S_ISDIR(status.st_mode) && !posixIsReadOnlyFile(status);
}

}  // namespace

ReplacementFile* posixCreateReplacementFile(const char* target, std::FILE* source, bool named) {
  NativePath native;
  if (const DWORD error = posixTranslatePath(target, native); error != ERROR_SUCCESS) {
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
  auto* const replacement = new ReplacementFile;
  replacement->folderPath = posixParentOf(native.path);
  replacement->targetName = native.path.substr(native.path.rfind('/') + 1);
  replacement->folder = posixOpenFolderToCreateIn(replacement->folderPath);
  int fd = -1;
  if (replacement->folder >= 0) {
    const mode_t mode = ModeFrom(source);
    fd = named ? OpenNamed(*replacement, mode) : OpenUnnamedOrNamed(*replacement, mode);
  }
  if (fd >= 0 && fstat(fd, &replacement->identity) == 0) replacement->stream = fdopen(fd, "wb");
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
  return CloseStreamChecked(stream);
}

BOOL posixReplaceTarget(ReplacementFile* replacement) {
  if (!TargetIsReplaceable(*replacement)) {
    posixSetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (!replacement->named && !LinkUnnamed(*replacement)) return FALSE;
  if (renameat(replacement->folder, replacement->name.c_str(), replacement->folder,
               replacement->targetName.c_str()) != 0) {
    posixSetLastError(posixErrorOfErrno(errno));
    return FALSE;
  }
  posixNoteEntryMade(replacement->folderPath, replacement->targetName, DT_REG, replacement->folder);
  replacement->named = false;
  ForgetTemporaryFile();
  return TRUE;
}

void posixReleaseReplacementFile(ReplacementFile* replacement) {
  if (replacement->stream != nullptr) std::fclose(replacement->stream);
  if (replacement->named) {
    if (BearsItsName(*replacement)) unlinkat(replacement->folder, replacement->name.c_str(), 0);
    ForgetTemporaryFile();
  }
  if (replacement->linkable >= 0) close(replacement->linkable);
  if (replacement->folder >= 0) close(replacement->folder);
  delete replacement;
}

}  // namespace platform
