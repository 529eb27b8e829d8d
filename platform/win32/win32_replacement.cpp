// Win32 backend: replacement files. Each is created under a new name in the target's
// folder and marked at once to be removed when its last handle closes, which the system
// does however the process ends, killed included; only for the move over the target is
// the mark lifted, and the interrupt service then covers the name. Windows before Vista
// has no such mark: there the interrupt service covers the name from its creation, and a
// file a killed run left is removed by the next run into its folder.
#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "platform/base/call_results.h"
#include "platform/base/interrupt.h"
#include "platform/base/replacement_names.h"
#include "platform/base/system_backend.h"
#include "platform/win32/win32_system.h"

namespace platform {

struct ReplacementFile {
  // The target's folder, held until the file is released, so that no folder on the way
  // can be swapped for a link before the move.
  std::unique_ptr<HeldFolders> folder;
  std::string target;
  std::string path;
  // Both as the wide calls take them: the file's name added to the folder of a target
  // that fits in MAX_PATH characters may not fit.
  std::wstring unlimitedTarget;
  std::wstring unlimitedPath;
  // Open until the release, so that the removal mark takes effect only then; the stream
  // writes through a handle of its own.
  HANDLE file = INVALID_HANDLE_VALUE;
  std::FILE* stream = nullptr;
  bool marked = false;
  bool replaced = false;
};

namespace {

// Sets or lifts the mark that has the system remove the file when its last handle closes;
// FALSE with the last error set, ERROR_CALL_NOT_IMPLEMENTED where the system has no mark.
BOOL Mark(ReplacementFile& replacement, bool remove) {
  const Win32SetFileInformationByHandle setInformation = win32NewerSetFileInformationByHandle();
  if (setInformation == nullptr) {
    ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
  }
  ::FILE_DISPOSITION_INFO disposition{remove};
  if (!setInformation(replacement.file, FileDispositionInfo, &disposition, sizeof disposition)) {
    return FALSE;
  }
  replacement.marked = remove;
  return TRUE;
}

// Creates a new file under a name no entry of the folder has: exclusively, so that nothing
// standing there is opened, and sharing deletion, so that it can be moved while open. It
// is readable too, so that the copy's tally can compare it with its target.
HANDLE CreateNamed(ReplacementFile& replacement) {
  for (int attempt = 0; attempt < kReplacementNameAttempts; ++attempt) {
    replacement.path = replacement.folder->PathOf(ReplacementCandidateName());
    replacement.unlimitedPath = win32UnlimitedPath(replacement.path);
    if (replacement.unlimitedPath.empty()) return INVALID_HANDLE_VALUE;
    const HANDLE file =
        ::CreateFileW(replacement.unlimitedPath.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                      FILE_SHARE_DELETE, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    const ::DWORD error = ::GetLastError();
    if (file != INVALID_HANDLE_VALUE ||
        (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)) {
      return file;
    }
  }
  return INVALID_HANDLE_VALUE;
}

// The stream over a second handle of the file, so that closing it leaves the file open.
std::FILE* StreamOf(const ReplacementFile& replacement) {
  const HANDLE process = ::GetCurrentProcess();
  HANDLE writer = INVALID_HANDLE_VALUE;
  if (!::DuplicateHandle(process, replacement.file, process, &writer, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
    win32FailWithLastError();
    return nullptr;
  }
  return win32StreamOf(writer, _O_WRONLY | _O_BINARY, "wb");
}

}  // namespace

// The source's attributes are not carried over: a new file is never read-only, as a copy
// on Windows is not.
ReplacementFile* win32CreateReplacementFile(const char* target, std::FILE* source, bool named) {
  (void)source;
  (void)named;  // always named: Windows has no unnamed files
  if (!win32FitsInPath(target)) return nullptr;
  const PathParts parts = win32SplitPath(target);
  auto replacement = std::make_unique<ReplacementFile>();
  replacement->folder = std::make_unique<HeldFolders>(parts.folder);
  if (!replacement->folder->reached()) return nullptr;
  replacement->target = replacement->folder->PathOf(parts.name);
  replacement->unlimitedTarget = win32UnlimitedPath(replacement->target);
  // A folder cannot be replaced by a file, as on Windows.
  const ::DWORD attributes = ::GetFileAttributesA(replacement->target.c_str());
  if (parts.name.empty() || replacement->unlimitedTarget.empty() ||
      (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)) {
    errno = EACCES;
    return nullptr;
  }
  replacement->file = CreateNamed(*replacement);
  if (replacement->file == INVALID_HANDLE_VALUE) {
    win32FailWithLastError();
    return nullptr;
  }
  if (win32NewerSetFileInformationByHandle() == nullptr) {
    RememberTemporaryFile(replacement->path.c_str());
  } else if (!Mark(*replacement, true)) {
    win32FailWithLastError();
    // Without the mark, the name is removed as the file is closed.
    ::DeleteFileW(replacement->unlimitedPath.c_str());
    win32ReleaseReplacementFile(replacement.release());
    return nullptr;
  }
  replacement->stream = StreamOf(*replacement);
  if (replacement->stream == nullptr) {
    const int error = errno;
    win32ReleaseReplacementFile(replacement.release());
    errno = error;
    return nullptr;
  }
  return replacement.release();
}

std::FILE* win32ReplacementStream(ReplacementFile* replacement) { return replacement->stream; }

BOOL win32CloseReplacementStream(ReplacementFile* replacement) {
  std::FILE* const stream = replacement->stream;
  replacement->stream = nullptr;
  return CloseStreamChecked(stream);
}

// A read-only target fails as MoveFileExA makes it fail on Windows; the attribute is checked
// first, since Wine run by root would replace it. Between lifting the mark and the move, the
// interrupt service covers the name; a process killed in that one window leaves it behind.
BOOL win32ReplaceTarget(ReplacementFile* replacement) {
  const ::DWORD attributes = ::GetFileAttributesA(replacement->target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (replacement->marked && !Mark(*replacement, false)) return FALSE;
  RememberTemporaryFile(replacement->path.c_str());
  if (!::MoveFileExW(replacement->unlimitedPath.c_str(), replacement->unlimitedTarget.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return FALSE;
  }
  replacement->replaced = true;
  ForgetTemporaryFile();
  return TRUE;
}

// Over a handle of its own.
std::FILE* win32OpenReplacementForReading(ReplacementFile* replacement) {
  const HANDLE process = ::GetCurrentProcess();
  HANDLE reader = INVALID_HANDLE_VALUE;
  if (!::DuplicateHandle(process, replacement->file, process, &reader, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
    return nullptr;
  }
  // The duplicate shares the position the writing left at the end.
  ::LARGE_INTEGER start{};
  if (!::SetFilePointerEx(reader, start, nullptr, FILE_BEGIN)) {
    ::CloseHandle(reader);
    return nullptr;
  }
  return win32StreamOf(reader, _O_RDONLY | _O_BINARY, "rb");
}

// Never through a reparse point.
std::FILE* win32OpenTargetForReading(ReplacementFile* replacement) {
  const HANDLE file =
      ::CreateFileW(replacement->unlimitedTarget.c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  ::BY_HANDLE_FILE_INFORMATION information{};
  if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &information) ||
      (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) !=
          0) {
    ::CloseHandle(file);
    return nullptr;
  }
  return win32StreamOf(file, _O_RDONLY | _O_BINARY, "rb");
}

ReplacementSizes win32MeasureReplacement(ReplacementFile* replacement) {
  ReplacementSizes sizes;
  ::LARGE_INTEGER written{};
  if (::GetFileSizeEx(replacement->file, &written)) {
    sizes.written = static_cast<std::uint64_t>(written.QuadPart);
  }
  ::WIN32_FILE_ATTRIBUTE_DATA target{};
  if (::GetFileAttributesExW(replacement->unlimitedTarget.c_str(), GetFileExInfoStandard,
                             &target)) {
    const bool other =
        (target.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0;
    sizes.target = other ? TargetEntry::Other : TargetEntry::File;
    sizes.targetBytes =
        (std::uint64_t{target.nFileSizeHigh} << 32) | std::uint64_t{target.nFileSizeLow};
  }
  return sizes;
}

// The mark is set again on a file that has not replaced its target, so that it is removed
// by its handle, which can only be this file's; where it cannot be, its name is removed
// while the handle still holds the file.
void win32ReleaseReplacementFile(ReplacementFile* replacement) {
  if (replacement->stream != nullptr) std::fclose(replacement->stream);
  if (replacement->file != INVALID_HANDLE_VALUE) {
    if (!replacement->replaced && !replacement->marked) {
      if (!Mark(*replacement, true)) ::DeleteFileW(replacement->unlimitedPath.c_str());
      ForgetTemporaryFile();
    }
    ::CloseHandle(replacement->file);
  }
  delete replacement;
}

}  // namespace platform
