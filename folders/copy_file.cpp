#include "folders/copy_file.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "folders/copy_failures.h"
#include "platform/system.h"
#include "support/path.h"

namespace {

constexpr char kSameFileFailure[] = "the source and the target are the same file";
constexpr char kReadOnlyFailure[] = "the target is read-only";
constexpr char kNoBufferFailure[] = "there is no memory for the copy buffer";

bool IsSameFile(const char* source, const char* target) {
  platform::FileIdentity sourceIdentity;
  platform::FileIdentity targetIdentity;
  return platform::GetFileIdentityA(source, &sourceIdentity) &&
         platform::GetFileIdentityA(target, &targetIdentity) &&
         sourceIdentity.volume == targetIdentity.volume &&
         sourceIdentity.index == targetIdentity.index;
}

bool IsReadOnly(const char* path) {
  const platform::DWORD attributes = platform::GetFileAttributesA(path);
  return attributes != platform::INVALID_FILE_ATTRIBUTES &&
         (attributes & platform::FILE_ATTRIBUTE_READONLY) != 0;
}

// The target's path followed by kTemporarySuffix as often as it takes to find a name that
// the source's folder does not hold, so that the temporary file never stands where a file
// or folder of the payload is copied. 0 when it would not fit in a Path.
int FormatTemporaryPath(Path& temporary, const char* source, const char* target) {
  std::string suffix = kTemporarySuffix;
  Path sibling;
  while (FormatPath(sibling, "%s%s", source, suffix.c_str()) &&
         platform::_access(sibling, 0) == 0) {
    suffix += kTemporarySuffix;
  }
  return FormatPath(temporary, "%s%s", target, suffix.c_str());
}

// A person's words for the Win32 error codes a failed rename reports.
std::string SystemErrorText(platform::DWORD error) {
  switch (error) {
    case platform::ERROR_FILE_NOT_FOUND:
      return "the file is not found";
    case platform::ERROR_PATH_NOT_FOUND:
      return "the path is not found";
    case platform::ERROR_ACCESS_DENIED:
      return "access is denied";
    case platform::ERROR_NOT_ENOUGH_MEMORY:
      return "there is not enough memory";
    case platform::ERROR_WRITE_FAULT:
      return "the device cannot be written";
    case platform::ERROR_DISK_FULL:
      return "the disk is full";
    case platform::ERROR_INVALID_NAME:
      return "the name is not valid";
    case platform::ERROR_FILENAME_EXCED_RANGE:
      return "the name is too long";
    default:
      return "system error " + std::to_string(error);
  }
}

// Copies the open `source` block by block into `out`; "" when every block was read and
// written whole, else what failed.
std::string CopyBlocks(std::FILE* source, std::FILE* out, char* buffer) {
  for (;;) {
    const std::size_t read = platform::fread(buffer, 1, kCopyBlockBytes, source);
    // A short read is the end of the file unless the read itself failed.
    if (read < static_cast<std::size_t>(kCopyBlockBytes) && std::ferror(source) != 0) {
      return FailureWithReason("the source cannot be read", errno);
    }
    if (read == 0) return "";
    if (platform::fwrite(buffer, 1, read, out) != read) {
      return FailureWithReason("the target cannot be written", errno);
    }
    if (read < static_cast<std::size_t>(kCopyBlockBytes)) return "";
  }
}

// Copies the open `source` into a replacement of `target`, bearing the name `temporary`
// while it is named, which takes the target's place once it holds the whole content; ""
// when it has, else what failed.
std::string ReplaceWithCopy(std::FILE* source, const char* target, const char* temporary) {
  platform::ReplacementFile* const replacement = platform::CreateReplacementFile(target, temporary);
  if (replacement == nullptr) return FailureWithReason("the target cannot be created", errno);
  void* const buffer = platform::GlobalAlloc(platform::GMEM_FIXED, kCopyBlockBytes);
  const std::string failure =
      buffer != nullptr
          ? CopyBlocks(source, platform::ReplacementStream(replacement), static_cast<char*>(buffer))
          : kNoBufferFailure;
  if (buffer != nullptr) platform::GlobalFree(buffer);
  if (!failure.empty()) {
    platform::AbandonReplacementFile(replacement);
    return failure;
  }
  // Data still in the stream's buffer is written by the close, so its failure counts.
  const platform::CommitResult committed = platform::CommitReplacementFile(replacement);
  if (committed == platform::CommitResult::CloseFailed) {
    return FailureWithReason("the target cannot be closed", errno);
  }
  if (committed == platform::CommitResult::RenameFailed) {
    return "the target cannot be replaced: " + SystemErrorText(platform::GetLastError());
  }
  return "";
}

}  // namespace

int CopyOneFile(const char* source, const char* target) {
  if (IsSameFile(source, target)) {
    RecordCopyFailure(source, target, kSameFileFailure);
    return 0;
  }
  if (IsReadOnly(target)) {
    RecordCopyFailure(source, target, kReadOnlyFailure);
    return 0;
  }
  Path temporary;
  if (!FormatTemporaryPath(temporary, source, target)) {
    RecordCopyFailure(source, target, kPathTooLongFailure);
    return 0;
  }
  std::FILE* in = platform::fopen(source, "rb");
  if (in == nullptr) {
    RecordCopyFailure(source, target, FailureWithReason("the source cannot be opened", errno));
    return 0;
  }

  const std::string failure = ReplaceWithCopy(in, target, temporary);
  // Whatever the close of the source says, what was read from it has been checked.
  platform::fclose(in);
  if (!failure.empty()) {
    RecordCopyFailure(source, target, failure);
    return 0;
  }
  return 1;
}
