// POSIX backend: replacement files. Unnamed (O_TMPFILE) where the file system has them and
// /proc can name them, so that a killed process leaves nothing; named from their creation
// on elsewhere, with the interrupt service removing the name should the process be
// interrupted. Every step works in the target's folder, opened once; a name is taken only
// where none stood, and removed only while it is still the file's own.
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/base/call_results.h"
#include "platform/base/interrupt.h"
#include "platform/base/replacement_names.h"
#include "platform/base/system_backend.h"
#include "platform/posix/posix_system.h"

namespace platform {

struct ReplacementFile {
  // The target's folder, opened once, its native path (for the interrupt service) and the
  // target's name in it.
  int folder = -1;
  bool folderKept = false;  // by the destination tree, which closes it
  std::string folderPath;
  std::string targetName;
  // Whether an entry stood at the target's name when the replacement was made.
  bool targetExisted = false;
  std::FILE* stream = nullptr;
  // Whether the stream passes pages of zeros over, to keep the source's holes.
  bool sparse = false;
  // Of an unnamed file: a second descriptor, which keeps the file alive and linkable once
  // its stream is closed, so that the stream's close is checked before anything is named.
  int linkable = -1;
  // The file's device and inode, which tell whether a name in the folder is still its own;
  // of an unnamed file, taken once it is closed (by its measure, or as it is named).
  struct stat identity {};
  bool identityTaken = false;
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

// Files longer than a copy block of 256 KiB get their blocks in one allocation before
// they are written: block by block the file system spends more on finding room than on
// the data, while for a small file the extra call costs more than it spares.
constexpr off_t kPreallocatedFrom = 256 * 1024;

// What the replacement takes from its source: the permission bits, without the set-id and
// sticky bits and always writable by the owner, the length, and whether it holds fewer
// blocks than that length takes (it has holes); those of a new, empty file without one.
struct SourceTraits {
  mode_t mode = 0666;
  off_t length = 0;
  bool sparse = false;
};
SourceTraits TraitsOf(std::FILE* source) {
  struct stat status {};
  if (source == nullptr || fstat(fileno(source), &status) != 0) return {};
  return {(status.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO)) | S_IWUSR, status.st_size,
          status.st_blocks * 512 < status.st_size};
}

// Makes room for what the source holds without changing the file's size, which stays that
// of what was written: all its length, or of a sparse source only its data, where it lies,
// so that the holes stay holes. Only a hint: where the file system cannot, the writes find
// their room as they go, and a full disk fails them.
void Preallocate(int fd, std::FILE* source, const SourceTraits& traits) {
  if (traits.length <= kPreallocatedFrom) return;
  if (!traits.sparse) {
    fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, traits.length);
    return;
  }
  // Nothing has been read yet, but the source's offset is given back all the same.
  const int from = fileno(source);
  const off_t offset = lseek(from, 0, SEEK_CUR);
  for (off_t data = lseek(from, 0, SEEK_DATA); data >= 0 && data < traits.length;
       data = lseek(from, data, SEEK_DATA)) {
    const off_t hole = lseek(from, data, SEEK_HOLE);
    if (hole <= data) break;
    fallocate(fd, FALLOC_FL_KEEP_SIZE, data, hole - data);
    data = hole;
  }
  lseek(from, offset, SEEK_SET);
}

// The writing end of a replacement whose source has holes: pages that hold only zeros are
// passed over instead of written, so that they stay holes, and the close gives the file
// its whole length. A source with no holes is written through a plain stream.
struct SparseWriter {
  int fd;
  off_t offset = 0;  // where the next byte goes
  off_t end = 0;     // the length the writes have given the file
};
constexpr std::size_t kPageBytes = 4096;

bool HoldsOnlyZeros(const char* bytes, std::size_t count) {
  return bytes[0] == 0 && std::memcmp(bytes, bytes + 1, count - 1) == 0;
}

bool WriteAt(SparseWriter& writer, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t written = pwrite(writer.fd, bytes, count, writer.offset);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<std::size_t>(written);
    writer.offset += written;
  }
  writer.end = std::max(writer.end, writer.offset);
  return true;
}

// Page by page of the file: runs of pages with data are written in one call each. A write
// that fails gives the count taken before it, never -1, which glibc's cookie streams would
// add to what they still have to write, going on past the end of the caller's block.
ssize_t WriteSparse(void* cookie, const char* bytes, std::size_t count) {
  SparseWriter& writer = *static_cast<SparseWriter*>(cookie);
  std::size_t done = 0;
  while (done < count) {
    const auto pageLeft = kPageBytes - static_cast<std::size_t>(writer.offset) % kPageBytes;
    std::size_t run = std::min(count - done, pageLeft);
    if (HoldsOnlyZeros(bytes + done, run)) {
      writer.offset += static_cast<off_t>(run);
      done += run;
      continue;
    }
    while (done + run < count) {
      const std::size_t next = std::min(count - done - run, kPageBytes);
      if (HoldsOnlyZeros(bytes + done + run, next)) break;
      run += next;
    }
    if (!WriteAt(writer, bytes + done, run)) return static_cast<ssize_t>(done);
    done += run;
  }
  return static_cast<ssize_t>(count);
}

int SeekSparse(void* cookie, off64_t* position, int whence) {
  SparseWriter& writer = *static_cast<SparseWriter*>(cookie);
  const off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? writer.offset : writer.end;
  if (base + *position < 0) {
    errno = EINVAL;
    return -1;
  }
  writer.offset = base + static_cast<off_t>(*position);
  *position = writer.offset;
  return 0;
}

// Zeros passed over at the end still count in the length.
int CloseSparse(void* cookie) {
  auto* const writer = static_cast<SparseWriter*>(cookie);
  int error = 0;
  if (writer->offset > writer->end && ftruncate(writer->fd, writer->offset) != 0) error = errno;
  if (close(writer->fd) != 0 && error == 0) error = errno;
  delete writer;
  if (error == 0) return 0;
  errno = error;
  return -1;
}

// The stream the copy writes `fd` through, which it then owns; null with errno set.
std::FILE* WritingStream(int fd, bool sparse) {
  if (!sparse) return fdopen(fd, "wb");
  auto* const writer = new SparseWriter{fd};
  std::FILE* const stream = fopencookie(
      writer, "wb", cookie_io_functions_t{nullptr, WriteSparse, SeekSparse, CloseSparse});
  if (stream == nullptr) delete writer;
  return stream;
}

// What /proc was found to do for this process.
enum class ProcNaming { Unknown, Names, Absent };
ProcNaming procNaming = ProcNaming::Unknown;

void ForgetProcNaming() { procNaming = ProcNaming::Unknown; }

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

// Whether /proc names this process's descriptors, as it names `fd`, which an unnamed file
// needs to be given a name: asked once a process, since a run does not move its root. A
// child made by fork asks again, as it may have been given another root.
bool ProcNamesDescriptor(int fd) {
  static const bool forksAskAgain = pthread_atfork(nullptr, nullptr, ForgetProcNaming) == 0;
  if (procNaming == ProcNaming::Unknown || !forksAskAgain) {
    procNaming =
        access(DescriptorPath(fd).c_str(), F_OK) == 0 ? ProcNaming::Names : ProcNaming::Absent;
  }
  return procNaming == ProcNaming::Names;
}

// Opens an unnamed file in the folder, or a named one where the file system has no unnamed
// files or no /proc is mounted to name one by (a chroot); a descriptor, or -1 with errno
// set.
int OpenUnnamedOrNamed(ReplacementFile& replacement, mode_t mode) {
  const int fd = openat(replacement.folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd < 0) return LacksUnnamedFiles(errno) ? OpenNamed(replacement, mode) : -1;
  if (!ProcNamesDescriptor(fd)) {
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

// Gives the closed unnamed file the name `name` in the folder, which fails (EEXIST) where
// any entry has it. The process has the file open, so /proc names it.
bool LinkUnnamedAs(const ReplacementFile& replacement, const std::string& name) {
  return linkat(AT_FDCWD, DescriptorPath(replacement.linkable).c_str(), replacement.folder,
                name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Gives the closed unnamed file a name no entry of the folder has; false with the last
// error set.
bool LinkUnnamed(ReplacementFile& replacement) {
  if (!replacement.identityTaken && fstat(replacement.linkable, &replacement.identity) != 0) {
    posixSetLastError(posixErrorOfErrno(errno));
    return false;
  }
  replacement.identityTaken = true;
  for (int attempt = 0; attempt < kReplacementNameAttempts; ++attempt) {
    std::string name = ReplacementCandidateName();
    if (LinkUnnamedAs(replacement, name)) {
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

// Puts the closed file in the target's place. An unnamed file whose target was missing
// takes the target's name in one link, which an entry that came meanwhile does not let it
// take; only then, or where the target was there, is the file named and renamed over the
// target, as MoveFileExA would replace it. False with the last error set.
bool TakeTargetsPlace(ReplacementFile& replacement) {
  if (!replacement.named && !replacement.targetExisted) {
    if (LinkUnnamedAs(replacement, replacement.targetName)) return true;
    if (errno != EEXIST) {
      posixSetLastError(posixErrorOfErrno(errno));
      return false;
    }
  }
  if (!TargetIsReplaceable(replacement)) {
    posixSetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  if (!replacement.named && !LinkUnnamed(replacement)) return false;
  if (renameat(replacement.folder, replacement.name.c_str(), replacement.folder,
               replacement.targetName.c_str()) != 0) {
    posixSetLastError(posixErrorOfErrno(errno));
    return false;
  }
  return true;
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
  replacement->targetExisted = native.exists;
  replacement->folder = posixKeepFolderToCreateIn(replacement->folderPath);
  replacement->folderKept = replacement->folder >= 0;
  if (replacement->folder == -2)
    replacement->folder = posixOpenFolderToCreateIn(replacement->folderPath);
  int fd = -1;
  SourceTraits traits;
  if (replacement->folder >= 0) {
    traits = TraitsOf(source);
    fd = named ? OpenNamed(*replacement, traits.mode)
               : OpenUnnamedOrNamed(*replacement, traits.mode);
  }
  // A named file is known by its identity from the start, an unnamed one once it is named.
  if (fd >= 0 && (!replacement->named || fstat(fd, &replacement->identity) == 0)) {
    replacement->identityTaken = replacement->named;
    replacement->stream = WritingStream(fd, traits.sparse);
    replacement->sparse = traits.sparse;
  }
  if (replacement->stream != nullptr) {
    // The content comes in whole blocks, which glibc writes straight from the caller's
    // block when the stream has no buffer; nor does it then fstat the file to size one.
    setvbuf(replacement->stream, nullptr, _IONBF, 0);
    Preallocate(fd, source, traits);
  }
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

// The stream of a replacement without holes writes straight to its descriptor, unbuffered,
// so the kernel may append to it. Any failure leaves both offsets where they stood, and the
// caller's read and write then tell what went wrong.
long long posixCopyIntoReplacement(std::FILE* source, ReplacementFile* replacement,
                                   std::size_t count) {
  if (replacement->sparse || replacement->stream == nullptr) return -1;
  for (;;) {
    const ssize_t copied =
        copy_file_range(fileno(source), nullptr, fileno(replacement->stream), nullptr, count, 0);
    if (copied >= 0 || errno != EINTR) return copied;
  }
}

BOOL posixCloseReplacementStream(ReplacementFile* replacement) {
  std::FILE* const stream = replacement->stream;
  replacement->stream = nullptr;
  return CloseStreamChecked(stream);
}

BOOL posixReplaceTarget(ReplacementFile* replacement) {
  if (!TakeTargetsPlace(*replacement)) return FALSE;
  posixNoteEntryMade(replacement->folderPath, replacement->targetName, DT_REG, replacement->folder);
  replacement->named = false;
  ForgetTemporaryFile();
  return TRUE;
}

namespace {

// The status of the closed replacement file: of its spare descriptor while it is unnamed,
// else of its name, which must still be its own.
bool WrittenStatus(const ReplacementFile& replacement, struct stat& status) {
  if (!replacement.named) return fstat(replacement.linkable, &status) == 0;
  return fstatat(replacement.folder, replacement.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
         status.st_dev == replacement.identity.st_dev &&
         status.st_ino == replacement.identity.st_ino;
}

// The closed replacement file opened anew for reading: through /proc while it is unnamed
// (its spare descriptor only writes, and /proc reopens that very file), else by its name,
// checked to be still its own; -1 when it cannot be.
int OpenWrittenForReading(const ReplacementFile& replacement) {
  if (!replacement.named)
    return open(DescriptorPath(replacement.linkable).c_str(), O_RDONLY | O_CLOEXEC);
  const int fd =
      openat(replacement.folder, replacement.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  struct stat status {};
  if (fd >= 0 && (fstat(fd, &status) != 0 || status.st_dev != replacement.identity.st_dev ||
                  status.st_ino != replacement.identity.st_ino)) {
    close(fd);
    return -1;
  }
  return fd;
}

// The regular file at the target opened for reading, never through a link nor blocking on
// what was put in its place; -1 when it cannot be.
int OpenTargetForReading(const ReplacementFile& replacement) {
  const int fd = openat(replacement.folder, replacement.targetName.c_str(),
                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat status {};
  if (fd >= 0 && (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))) {
    close(fd);
    return -1;
  }
  return fd;
}

// A binary stream for reading over `fd`, which it then owns; null, with `fd` closed, when
// none can be made.
std::FILE* ReadingStream(int fd) {
  if (fd < 0) return nullptr;
  std::FILE* const stream = fdopen(fd, "rb");
  if (stream == nullptr) close(fd);
  return stream;
}

}  // namespace

ReplacementSizes posixMeasureReplacement(ReplacementFile* replacement) {
  ReplacementSizes sizes;
  struct stat written {};
  if (WrittenStatus(*replacement, written)) {
    sizes.written = static_cast<std::uint64_t>(written.st_size);
    // The closed file stays the same inode: its naming need not look again.
    replacement->identity = written;
    replacement->identityTaken = true;
  }
  struct stat target {};
  if (fstatat(replacement->folder, replacement->targetName.c_str(), &target, AT_SYMLINK_NOFOLLOW) ==
      0) {
    sizes.target = S_ISREG(target.st_mode) ? TargetEntry::File : TargetEntry::Other;
    sizes.targetBytes = static_cast<std::uint64_t>(target.st_size);
  }
  return sizes;
}

std::FILE* posixOpenReplacementForReading(ReplacementFile* replacement) {
  return ReadingStream(OpenWrittenForReading(*replacement));
}

std::FILE* posixOpenTargetForReading(ReplacementFile* replacement) {
  return ReadingStream(OpenTargetForReading(*replacement));
}

void posixReleaseReplacementFile(ReplacementFile* replacement) {
  if (replacement->stream != nullptr) std::fclose(replacement->stream);
  if (replacement->named) {
    if (BearsItsName(*replacement)) unlinkat(replacement->folder, replacement->name.c_str(), 0);
    ForgetTemporaryFile();
  }
  if (replacement->linkable >= 0) close(replacement->linkable);
  if (replacement->folder >= 0 && !replacement->folderKept) close(replacement->folder);
  delete replacement;
}

}  // namespace platform
