// EndProcess: the exit status reaches the tool that started an unattended run; interactive
// runs end with 0; the transcript closes with the exit event either way.
#include "support/process_end.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/common/transcript.h"
#include "tests/fixtures/sandbox_prefix.h"
#include "tests/fixtures/transcript_events.h"

namespace {

// Each row ends a child process through EndProcess, and the parent then compares the child's exit
// code with the one in the transcript it left behind. EndWith has to choose the run mode and open
// the transcript first, since the process ends in its last call. Default makes no mode call, and
// its row expects the status itself, 2 for Cancelled, which shows that a run starts out
// unattended.
enum class Run { Default, Unattended, Interactive };

struct EndCase {
  Run run;
  ExitStatus status;
  int code;
};

// Runs in the child of a death test.
void EndWith(const EndCase& c, const std::string& transcript) {
  if (c.run != Run::Default) SetUnattendedRun(c.run == Run::Unattended);
  platform::transcript::Open(transcript);
  EndProcess(c.status);
}

TEST(EndProcess, EndsWithTheStatusWhenUnattendedAndWithZeroOtherwise) {
  const std::vector<EndCase> cases = {
      {Run::Unattended, ExitStatus::Installed, 0},
      {Run::Unattended, ExitStatus::BadCommandLine, 1},
      {Run::Unattended, ExitStatus::Cancelled, 2},
      {Run::Unattended, ExitStatus::FatalError, 3},
      {Run::Unattended, ExitStatus::InstalledWithCopyFailures, 4},
      {Run::Default, ExitStatus::Cancelled, 2},
      {Run::Interactive, ExitStatus::BadCommandLine, 0},
      {Run::Interactive, ExitStatus::Cancelled, 0},
      {Run::Interactive, ExitStatus::FatalError, 0},
      {Run::Interactive, ExitStatus::InstalledWithCopyFailures, 0},
  };
  fixtures::TempFolder folder;
  int run = 0;
  for (const EndCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "run " << static_cast<int>(c.run) << ", status " << static_cast<int>(c.status));
    // A file of its own for each row keeps an earlier row's exit event out of the single event
    // expected below.
    const std::string transcript =
        (folder.Path() / ("transcript-" + std::to_string(run++) + ".jsonl")).string();
    // The mode is set only in the child, so it does not carry over to the next row; the Default
    // row relies on this.
    EXPECT_EXIT(EndWith(c, transcript), testing::ExitedWithCode(c.code), "");
    const std::vector<fixtures::TranscriptEvent> events = fixtures::ReadTranscript(transcript);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].at("event"), "exit");
    EXPECT_EQ(events[0].at("code"), std::to_string(c.code));
  }
}

}  // namespace
