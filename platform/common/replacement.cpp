// The replacement of a file whole, behind the fault seam: its creation, the
// commit that puts it in its target's place with the content comparison the copy's tally
// counts by, and the removal of what killed runs left.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/system_backend.h"
#include "platform/base/terminal_text.h"
#include "platform/common/copy_tally.h"
#include "platform/common/dispatch.h"
#include "platform/common/dry_run.h"
#include "platform/common/faults.h"
#include "platform/common/testing.h"
#include "platform/common/transcript.h"
#include "platform/system.h"

namespace platform {

using faults::Operation;

namespace {

bool namedReplacementsForced = false;

}  // namespace

int RemoveLeftReplacementFiles(const char* folder) {
  if (dry_run::Active()) return 0;
  const std::vector<std::string> removed = Backend().removeLeftReplacements(folder);
  for (const std::string& name : removed) {
    const std::string path = std::string(folder) + "\\" + name;
    PrintNotice("removed " + SystemTextToUtf8(path) + ", which an interrupted run left");
    transcript::LeftoverRemoved(path.c_str());
  }
  return static_cast<int>(removed.size());
}

ReplacementFile* CreateReplacementFile(const char* target, std::FILE* source) {
  if (const int error = faults::Check(Operation::FileOpen)) {
    errno = error;
    return nullptr;
  }
  return Backend().createReplacementFile(target, source, namedReplacementsForced);
}

std::FILE* ReplacementStream(ReplacementFile* replacement) {
  return Backend().replacementStream(replacement);
}

RangeCopy CopyIntoReplacement(std::FILE* source, ReplacementFile* replacement, std::size_t count,
                              std::size_t* copied) {
  *copied = 0;
  if (Backend().copyIntoReplacement == nullptr) return RangeCopy::Refused;
  TellBusy();
  for (const Operation operation : {Operation::Read, Operation::Write}) {
    if (const int error = faults::Check(operation)) {
      Backend().markStreamFailed(operation == Operation::Read ? source
                                                              : ReplacementStream(replacement));
      errno = error;
      return operation == Operation::Read ? RangeCopy::ReadFailed : RangeCopy::WriteFailed;
    }
  }
  const long long moved = Backend().copyIntoReplacement(source, replacement, count);
  if (moved <= 0) return RangeCopy::Refused;
  *copied = static_cast<std::size_t>(moved);
  return RangeCopy::Copied;
}

namespace {

// Whether the two streams, read from where they stand to their ends, hold the same bytes;
// false too when either cannot be read. Read in large blocks, as the copy reads.
bool HoldSameBytes(std::FILE* first, std::FILE* second) {
  constexpr std::size_t kBlockBytes = std::size_t{256} << 10;
  static char firstBlock[kBlockBytes];
  static char secondBlock[kBlockBytes];
  for (;;) {
    TellBusy();
    const std::size_t firstRead = std::fread(firstBlock, 1, kBlockBytes, first);
    const std::size_t secondRead = std::fread(secondBlock, 1, kBlockBytes, second);
    if (firstRead != secondRead || std::memcmp(firstBlock, secondBlock, firstRead) != 0) {
      return false;
    }
    if (firstRead < kBlockBytes) return std::ferror(first) == 0 && std::ferror(second) == 0;
  }
}

// What the target of the closed replacement holds, looked at while it is still there, and
// the replacement's bytes. Contents are compared only where the sizes agree, which few
// changed files do; a target that cannot be read counts as different.
TargetBefore CompareWithTarget(ReplacementFile* replacement, std::uint64_t& bytes) {
  const ReplacementSizes sizes = Backend().measureReplacement(replacement);
  bytes = sizes.written;
  if (sizes.target == TargetEntry::Missing) return TargetBefore::Missing;
  if (sizes.target == TargetEntry::Other || sizes.targetBytes != sizes.written) {
    return TargetBefore::Different;
  }
  std::FILE* const written = Backend().openReplacementForReading(replacement);
  if (written == nullptr) return TargetBefore::Different;
  std::FILE* const target = Backend().openTargetForReading(replacement);
  if (target == nullptr) {
    std::fclose(written);
    return TargetBefore::Different;
  }
  // Unbuffered, as the blocks are large: set before either stream is read.
  std::setvbuf(written, nullptr, _IONBF, 0);
  std::setvbuf(target, nullptr, _IONBF, 0);
  const bool same = HoldSameBytes(written, target);
  std::fclose(written);
  std::fclose(target);
  return same ? TargetBefore::Same : TargetBefore::Different;
}

// What a comparison made while the content was written found, confirmed by what stands at
// the target now: the same bytes only where that is a regular file of the content's size.
TargetBefore ConfirmedComparison(ReplacementFile* replacement, TargetBefore compared,
                                 std::uint64_t& bytes) {
  const ReplacementSizes sizes = Backend().measureReplacement(replacement);
  bytes = sizes.written;
  if (sizes.target == TargetEntry::Missing) return TargetBefore::Missing;
  const bool same = compared == TargetBefore::Same && sizes.target == TargetEntry::File &&
                    sizes.targetBytes == sizes.written;
  return same ? TargetBefore::Same : TargetBefore::Different;
}

// Puts the closed replacement in its target's place, behind the rename fault, and counts
// it in the copy's tally once it is there.
CommitResult PutInTargetsPlace(ReplacementFile* replacement, CommittedFile* committed,
                               const TargetBefore* compared) {
  std::uint64_t bytes = 0;
  const TargetBefore before = compared != nullptr
                                  ? ConfirmedComparison(replacement, *compared, bytes)
                                  : CompareWithTarget(replacement, bytes);
  if (const int renameFault = faults::Check(Operation::Rename)) {
    SetLastError(static_cast<DWORD>(renameFault));
    return CommitResult::RenameFailed;
  }
  if (!Backend().replaceTarget(replacement)) return CommitResult::RenameFailed;
  CountFileCopied(before, bytes);
  if (committed != nullptr) *committed = {before, bytes};
  return CommitResult::Committed;
}

}  // namespace

// The target is looked at as the commit looks at it: a link or a folder is other, a regular
// file is compared byte for byte; what cannot be opened without blocking counts as other.
std::FILE* OpenTargetToCompare(const char* target, TargetBefore* found) {
  const DWORD attributes = GetFileAttributesA(target);
  *found = attributes == INVALID_FILE_ATTRIBUTES ? TargetBefore::Missing : TargetBefore::Different;
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return nullptr;
  }
  std::FILE* const existing = Backend().openFile(target, "rb");
  if (existing != nullptr) std::setvbuf(existing, nullptr, _IONBF, 0);
  return existing;
}

std::FILE* OpenReplacedTarget(ReplacementFile* replacement) {
  std::FILE* const target = Backend().openTargetForReading(replacement);
  if (target != nullptr) std::setvbuf(target, nullptr, _IONBF, 0);
  return target;
}

// A close with a fault injected is made all the same, as fclose does, so that what
// follows a failed close is the backend's own cleanup. The release keeps the errno and the
// last error that tell the caller why.
CommitResult CommitReplacementFile(ReplacementFile* replacement, CommittedFile* committed,
                                   const TargetBefore* compared) {
  CommitResult result = CommitResult::Committed;
  const int closeFault = faults::Check(Operation::Close);
  if (!Backend().closeReplacementStream(replacement) || closeFault != 0) {
    if (closeFault != 0) errno = closeFault;
    result = CommitResult::CloseFailed;
  } else {
    result = PutInTargetsPlace(replacement, committed, compared);
  }
  const int error = errno;
  const DWORD lastError = GetLastError();
  Backend().releaseReplacementFile(replacement);
  errno = error;
  SetLastError(lastError);
  return result;
}

void AbandonReplacementFile(ReplacementFile* replacement) {
  Backend().releaseReplacementFile(replacement);
}

void ForceNamedReplacementFiles(BOOL force) { namedReplacementsForced = force != FALSE; }

}  // namespace platform
