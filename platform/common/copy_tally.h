// The copy's tally: the folders it created and the files it brought over, replaced or could
// not copy, with their bytes and the time the copy took. Each figure is counted where it is
// known (the system services' dispatch and backends, the record of copy failures), so that
// the transcript's summary and a progress display read one set of figures.
#pragma once

#include <cstdint>
#include <string>

#include "platform/system.h"

namespace platform {

struct CopyTally {
  std::uint64_t foldersCreated = 0;
  std::uint64_t filesNew = 0;
  std::uint64_t filesReplaced = 0;  // the target held other content
  std::uint64_t filesSame = 0;      // the target held the same bytes
  // Each entry the copy could not bring over, a file or a folder: as many as its
  // copy-failed events, the count its final box gives.
  std::uint64_t filesNotCopied = 0;
  // The sizes of the files that landed (new, replaced or same).
  std::uint64_t bytesCopied = 0;
};

// The figures of this process so far; all 0 before anything is created or copied. The
// reference stays valid and follows the counting: a file counts, with its bytes, once it
// has taken its target's place, a folder once it is made.
const CopyTally& CurrentCopyTally();

// Whether the copy of the payload has begun in this process.
bool CopyHasBegun();
// The seconds the copy took: from its beginning to its end, or to now while it runs; 0
// before it begins. Measured on a clock that setting the system's clock does not move.
double CopySeconds();

// The marks the installation run sets around its copy of the payload.
void MarkCopyBegun();
void MarkCopyEnded();

// Counting, for the dispatch and the record of failures.
void CountFolderCreated();
void CountFileCopied(TargetBefore before, std::uint64_t bytes);
void CountFileNotCopied();

// The tally on one line for a person, in the summary event's words: "summary: 1 new, 2
// replaced, 14 same, 0 not copied, 0 folders created, 48213 bytes in 0.009 s".
std::string TallyLine(const CopyTally& tally, double seconds);

// Starts the tally afresh, copy marks included; for tests that run several copies in one
// process.
void ForgetCopyTally();

}  // namespace platform
