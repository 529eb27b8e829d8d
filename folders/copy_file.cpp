#include "folders/copy_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "folders/copy_failures.h"
#include "folders/entry_kind.h"
#include "platform/system.h"
#include "platform/ui.h"

namespace {

constexpr char kSameFileFailure[] = "the source and the target are the same file";
constexpr char kReadOnlyFailure[] = "the target is read-only";
constexpr char kNoBufferFailure[] = "there is no memory for the copy buffer";
constexpr char kFolderAtTargetFailure[] = "a folder stands where the file goes";
constexpr char kNotRegularFileFailure[] =
    "the source is not a regular file (a FIFO, socket or device)";

bool IsSameFile(const char* source, const char* target) {
  platform::FileIdentity sourceIdentity;
  platform::FileIdentity targetIdentity;
  return platform::GetFileIdentityA(source, &sourceIdentity) &&
         platform::GetFileIdentityA(target, &targetIdentity) && sourceIdentity == targetIdentity;
}

bool IsReadOnly(platform::DWORD attributes) {
  return attributes != platform::INVALID_FILE_ATTRIBUTES &&
         (attributes & platform::FILE_ATTRIBUTE_READONLY) != 0;
}

// A copy whose source changed while it was read could mix old and new bytes, so it is
// never installed; `how` says what was seen.
std::string ChangedFailure(const char* how) {
  return std::string("the source changed while being copied: ") + how;
}

// A target read alongside the source, block for block, so that a copy over the very bytes
// it brings is told without a second read of either file. The comparison ends at the first
// block that differs or cannot be read; the rest of the target is never read.
struct TargetComparison {
  std::FILE* stream = nullptr;  // open while the blocks so far agreed
  char* block = nullptr;        // where the target's bytes are read to
  platform::TargetBefore found = platform::TargetBefore::Missing;
  // Whether the commit confirms that the target ends where the source does, by its size;
  // else (a dry run) the target is read to its end.
  bool endConfirmedByCommit = false;
};

// Whether `count` bytes of the compared target, read next, are those of `block`.
bool TargetHolds(std::FILE* stream, char* into, const char* block, std::size_t count) {
  return std::fread(into, 1, count, stream) == count && std::memcmp(into, block, count) == 0;
}

// Ends the comparison as Different; the target is read no further.
void StopComparing(TargetComparison& compared) {
  std::fclose(compared.stream);
  compared.stream = nullptr;
  compared.found = platform::TargetBefore::Different;
}

// Of a comparison whose every block agreed with the whole source: Same when the target
// ends there too. Either way, the target is closed.
void FinishComparing(TargetComparison& compared) {
  if (compared.stream == nullptr) return;
  char beyond = 0;
  const bool ended =
      compared.endConfirmedByCommit ||
      (std::fread(&beyond, 1, 1, compared.stream) == 0 && !std::ferror(compared.stream));
  std::fclose(compared.stream);
  compared.stream = nullptr;
  compared.found = ended ? platform::TargetBefore::Same : platform::TargetBefore::Different;
}

// Where the blocks of a copy go: the replacement's stream, or nowhere (a dry run); and the
// replacement itself while the system may copy the blocks without the program reading them.
struct CopyOut {
  std::FILE* stream = nullptr;
  platform::ReplacementFile* inKernel = nullptr;
};

// One block of `wanted` bytes copied by the system itself, as a read and a write would:
// "" with `read` set, or `read` 0 when the system would not (the caller then reads and
// writes it, and copies every later block so), else what failed.
std::string CopyBlockInKernel(std::FILE* source, CopyOut& out, std::size_t wanted,
                              std::size_t& read) {
  switch (platform::CopyIntoReplacement(source, out.inKernel, wanted, &read)) {
    case platform::RangeCopy::Copied:
      return "";
    case platform::RangeCopy::Refused:
      out.inKernel = nullptr;
      return "";
    case platform::RangeCopy::ReadFailed:
      return FailureWithReason("the source cannot be read", errno);
    case platform::RangeCopy::WriteFailed:
      break;
  }
  return FailureWithReason("the target cannot be written", errno);
}

// Copies the open `source` block by block into `out`, or only reads it when `out` has no
// stream, adding the bytes read to `bytes` and comparing each block with the target's as
// it goes; "" when every block was read and written whole, else what failed. No more is
// asked for than the source held at its open (one byte of an empty one), so that the end
// needs no read of its own; more than it held fails at once, and the look at the open file
// after the last read tells a source that grew meanwhile.
std::string CopyBlocks(std::FILE* source, CopyOut& out, char* buffer, std::uint64_t heldAtOpen,
                       std::uint64_t& bytes, TargetComparison& compared) {
  for (;;) {
    const auto wanted = static_cast<std::size_t>(std::clamp<std::uint64_t>(
        heldAtOpen - bytes, 1, static_cast<std::uint64_t>(kCopyBlockBytes)));
    std::size_t read = 0;
    if (out.inKernel != nullptr) {
      const std::string failure = CopyBlockInKernel(source, out, wanted, read);
      if (!failure.empty()) return failure;
      if (read > 0) {
        bytes += read;
        if (bytes == heldAtOpen) return "";
        continue;
      }
    }
    read = platform::fread(buffer, 1, wanted, source);
    // A short read is the end of the file unless the read itself failed.
    if (read < wanted && std::ferror(source) != 0) {
      return FailureWithReason("the source cannot be read", errno);
    }
    if (read > heldAtOpen - bytes) return ChangedFailure("it grew");
    if (read == 0) return "";
    if (out.stream != nullptr && platform::fwrite(buffer, 1, read, out.stream) != read) {
      return FailureWithReason("the target cannot be written", errno);
    }
    if (compared.stream != nullptr && !TargetHolds(compared.stream, compared.block, buffer, read)) {
      StopComparing(compared);
    }
    bytes += read;
    if (bytes == heldAtOpen || read < wanted) return "";
  }
}

// Of a source read through to `bytes`: "" when that is what it held at its open and it is
// still as it was then (one look at the open file), else how it changed.
std::string ChangeAfterReading(std::FILE* source, const platform::OpenFileState& atOpen,
                               std::uint64_t bytes) {
  if (bytes < atOpen.bytes) return ChangedFailure("it was cut short");
  platform::OpenFileState now{};
  if (!platform::GetOpenFileState(source, &now)) {
    return FailureWithReason("the source cannot be read", errno);
  }
  if (now.bytes < atOpen.bytes) return ChangedFailure("it was cut short");
  if (now.bytes > atOpen.bytes) return ChangedFailure("it grew");
  if (!(now == atOpen)) return ChangedFailure("it was written to");
  return "";
}

// Reads the open `source`, as it was at `atOpen`, through in the copy's blocks into `out`,
// comparing it with the target of `compared` (whose stream it closes); "" when it was read
// (and written) whole and did not change meanwhile, else what failed.
std::string CopyThroughBuffer(std::FILE* source, const platform::OpenFileState& atOpen, CopyOut out,
                              std::uint64_t& bytes, TargetComparison& compared) {
  // A second block, for the target's bytes, only where there is a target to compare with.
  const std::size_t blocks = compared.stream != nullptr ? 2 : 1;
  void* const buffer = platform::GlobalAlloc(platform::GMEM_FIXED, blocks * kCopyBlockBytes);
  if (buffer == nullptr) {
    if (compared.stream != nullptr) StopComparing(compared);
    return kNoBufferFailure;
  }
  compared.block = static_cast<char*>(buffer) + kCopyBlockBytes;
  std::string failure =
      CopyBlocks(source, out, static_cast<char*>(buffer), atOpen.bytes, bytes, compared);
  if (failure.empty()) failure = ChangeAfterReading(source, atOpen, bytes);
  FinishComparing(compared);
  platform::GlobalFree(buffer);
  return failure;
}

// What a dry run does instead of the copy: reads `source` through as the copy would, so
// that a source the copy could not read fails here alike, and lists it with what the copy
// would find at `target`, compared as it is read; "" when it was.
std::string ListWouldCopy(std::FILE* source, const platform::OpenFileState& atOpen,
                          const char* sourcePath, const char* target) {
  TargetComparison compared;
  compared.stream = platform::OpenTargetToCompare(target, &compared.found);
  std::uint64_t bytes = 0;
  const std::string failure = CopyThroughBuffer(source, atOpen, CopyOut{}, bytes, compared);
  if (failure.empty()) platform::RecordWouldCopy(sourcePath, target, bytes, compared.found);
  return failure;
}

// Copies the open `source` (at `sourcePath`) into a replacement of `target`, which takes
// the target's place once it holds the whole content, and records it; "" when it has, else
// what failed. A target that `targetThere` says stood there is compared as the copy goes.
std::string ReplaceWithCopy(std::FILE* source, const platform::OpenFileState& atOpen,
                            const char* sourcePath, const char* target, bool targetThere) {
  platform::ReplacementFile* const replacement = platform::CreateReplacementFile(target, source);
  if (replacement == nullptr) return FailureWithReason("the target cannot be created", errno);
  TargetComparison compared;
  if (targetThere) {
    compared.stream = platform::OpenReplacedTarget(replacement);
    compared.found = compared.stream != nullptr ? platform::TargetBefore::Same
                                                : platform::TargetBefore::Different;
    compared.endConfirmedByCommit = true;
  }
  // Bytes compared with the target's must pass through the program; others need not.
  CopyOut out{platform::ReplacementStream(replacement), nullptr};
  if (compared.stream == nullptr && atOpen.bytes > 0) out.inKernel = replacement;
  std::uint64_t bytes = 0;
  const std::string failure = CopyThroughBuffer(source, atOpen, out, bytes, compared);
  if (!failure.empty()) {
    platform::AbandonReplacementFile(replacement);
    return failure;
  }
  // Data still in the stream's buffer is written by the close, so its failure counts.
  platform::CommittedFile file;
  const platform::CommitResult committed =
      platform::CommitReplacementFile(replacement, &file, &compared.found);
  if (committed == platform::CommitResult::CloseFailed) {
    return FailureWithReason("the target cannot be closed", errno);
  }
  if (committed == platform::CommitResult::RenameFailed) {
    return FailureWithSystemError("the target cannot be replaced", platform::GetLastError());
  }
  platform::RecordFileCopied(sourcePath, target, file.bytes, file.before);
  return "";
}

}  // namespace

int CopyOneFile(const char* source, const char* target) {
  const platform::DWORD targetAttributes = platform::GetFileAttributesA(target);
  // Only a target that is there can be the source itself; a new one, the most common, is
  // not looked up twice more.
  if (targetAttributes != platform::INVALID_FILE_ATTRIBUTES && IsSameFile(source, target)) {
    RecordCopyFailure(source, target, kSameFileFailure);
    return 0;
  }
  if (IsFolderEntry(targetAttributes)) {
    RecordCopyFailure(source, target, kFolderAtTargetFailure);
    return 0;
  }
  if (IsReadOnly(targetAttributes)) {
    RecordCopyFailure(source, target, kReadOnlyFailure);
    return 0;
  }
  std::FILE* in = platform::fopen(source, "rb");
  if (in == nullptr) {
    RecordCopyFailure(source, target,
                      errno == platform::kNotRegularFileErrno
                          ? std::string(kNotRegularFileFailure)
                          : FailureWithReason("the source cannot be opened", errno));
    return 0;
  }

  // What the source is at its open is what the copy must still find after its last read.
  platform::OpenFileState atOpen{};
  std::string failure;
  if (!platform::GetOpenFileState(in, &atOpen)) {
    failure = FailureWithReason("the source cannot be read", errno);
  } else if (platform::IsDryRun()) {
    failure = ListWouldCopy(in, atOpen, source, target);
  } else {
    failure = ReplaceWithCopy(in, atOpen, source, target,
                              targetAttributes != platform::INVALID_FILE_ATTRIBUTES);
  }
  // Whatever the close of the source says, what was read from it has been checked.
  platform::fclose(in);
  if (!failure.empty()) {
    RecordCopyFailure(source, target, failure);
    return 0;
  }
  return 1;
}
