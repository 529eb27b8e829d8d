// EndProcess: the exit status reaches the tool that started a scripted run; interactive
// runs end with 0; the transcript closes with the exit event either way.
#include "support/process_end.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/common/interface_backend.h"
#include "platform/common/transcript.h"
#include "recording_interface.h"
#include "tests/fixtures/sandbox_prefix.h"
#include "tests/fixtures/transcript_events.h"

namespace {

enum class Backend { Default, Scripted, Interactive };

struct EndCase {
  Backend backend;
  ExitStatus status;
  int code;
};

// Runs in the child of a death test.
void EndWith(const EndCase& c, const std::string& transcript) {
  if (c.backend != Backend::Default) {
    support_tests::UseRecordingInterface(c.backend == Backend::Scripted);
  }
  platform::transcript::Open(transcript);
  EndProcess(c.status);
}

TEST(EndProcess, EndsWithTheStatusWhenScriptedAndWithZeroOtherwise) {
  platform::UseInterface(nullptr);
  const std::vector<EndCase> cases = {
      {Backend::Scripted, ExitStatus::Installed, 0},
      {Backend::Scripted, ExitStatus::BadCommandLine, 1},
      {Backend::Scripted, ExitStatus::Cancelled, 2},
      {Backend::Scripted, ExitStatus::FatalError, 3},
      {Backend::Scripted, ExitStatus::InstalledWithCopyFailures, 4},
      {Backend::Default, ExitStatus::Cancelled, 2},
      {Backend::Interactive, ExitStatus::BadCommandLine, 0},
      {Backend::Interactive, ExitStatus::Cancelled, 0},
      {Backend::Interactive, ExitStatus::FatalError, 0},
      {Backend::Interactive, ExitStatus::InstalledWithCopyFailures, 0},
  };
  fixtures::TempFolder folder;
  int run = 0;
  for (const EndCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "backend " << static_cast<int>(c.backend) << ", status "
                                    << static_cast<int>(c.status));
    const std::string transcript =
        (folder.Path() / ("transcript-" + std::to_string(run++) + ".jsonl")).string();
    EXPECT_EXIT(EndWith(c, transcript), testing::ExitedWithCode(c.code), "");
    const std::vector<fixtures::TranscriptEvent> events = fixtures::ReadTranscript(transcript);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].at("event"), "exit");
    EXPECT_EQ(events[0].at("code"), std::to_string(c.code));
  }
}

}  // namespace
