// The copy's tally, kept for the whole process: one thread counts, any reader sees the
// figures as they stand.
#include "platform/common/copy_tally.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// One set of figures and two time marks serve the whole process. The flags tell which marks hold:
// copyBegin is read only once copyBegun is set, and copyEnd only once copyEnded is.
CopyTally tally;
bool copyBegun = false;
bool copyEnded = false;
Clock::time_point copyBegin;
Clock::time_point copyEnd;

}  // namespace

const CopyTally& CurrentCopyTally() { return tally; }

bool CopyHasBegun() { return copyBegun; }

double CopySeconds() {
  if (!copyBegun) return 0;
  const Clock::time_point end = copyEnded ? copyEnd : Clock::now();
  return std::chrono::duration<double>(end - copyBegin).count();
}

// A second beginning (a test's second run) times from itself.
void MarkCopyBegun() {
  // Only the timing restarts here; the figures go on adding up until ForgetCopyTally.
  copyBegun = true;
  copyEnded = false;
  copyBegin = Clock::now();
}

void MarkCopyEnded() {
  // An end without a beginning is ignored, and a repeated end does not move the first one.
  if (!copyBegun || copyEnded) return;
  copyEnded = true;
  copyEnd = Clock::now();
}

void CountFolderCreated() { ++tally.foldersCreated; }

void CountFileCopied(TargetBefore before, std::uint64_t bytes) {
  switch (before) {
    case TargetBefore::Missing:
      ++tally.filesNew;
      break;
    case TargetBefore::Different:
      ++tally.filesReplaced;
      break;
    case TargetBefore::Same:
      ++tally.filesSame;
      break;
  }
  tally.bytesCopied += bytes;
}

void CountFileNotCopied() { ++tally.filesNotCopied; }

std::string TallyLine(const CopyTally& figures, double seconds) {
  char line[256];
  // Six counts of at most 20 digits take 120 characters, which leaves room for the words; snprintf
  // would cut a longer line short rather than overrun the buffer.
  std::snprintf(line, sizeof line,
                "summary: %llu new, %llu replaced, %llu same, %llu not copied, %llu folders "
                "created, %llu bytes in %.3f s",
                static_cast<unsigned long long>(figures.filesNew),
                static_cast<unsigned long long>(figures.filesReplaced),
                static_cast<unsigned long long>(figures.filesSame),
                static_cast<unsigned long long>(figures.filesNotCopied),
                static_cast<unsigned long long>(figures.foldersCreated),
                static_cast<unsigned long long>(figures.bytesCopied), seconds);
  return line;
}

void ForgetCopyTally() {
  // Assigned in place, so references from CurrentCopyTally stay valid and now read 0.
  tally = CopyTally{};
  copyBegun = false;
  copyEnded = false;
}

}  // namespace platform
