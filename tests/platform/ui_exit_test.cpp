// Ending the process: the exit code, and the transcript closed with the copy's summary,
// when a copy ran, and its exit line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/common/copy_tally.h"
#include "platform/common/transcript.h"
#include "platform/process.h"
#include "tests/fixtures/sandbox_prefix.h"
#include "tests/fixtures/transcript_events.h"

namespace {

// Ends child processes through platform::exit and checks their exit codes, then reads the
// transcript each child left on disk. The file is what carries the result back, because changes to
// the child's memory do not reach the test. Covered are a plain exit, an exit after a copy has
// begun, and an exit with no transcript open.
TEST(UiExitDeathTest, ExitRecordsItsCodeAsTheLastLineThenEndsTheProcess) {
  for (const int code : {0, 2, 4}) {
    SCOPED_TRACE(code);
    // A new folder for each code, so that the log holds the lines of one child only.
    fixtures::TempFolder folder;
    const std::filesystem::path log = folder.Path() / "install.log";
    // The statement runs in the child. The empty pattern accepts whatever it prints on standard
    // error.
    EXPECT_EXIT(
        {
          platform::transcript::Open(log.string());
          platform::transcript::Prompt("Copying files now.");
          platform::exit(code);
        },
        testing::ExitedWithCode(code), "");
    EXPECT_EQ(
        fixtures::ReadTranscriptLines(log),
        (std::vector<std::string>{R"({"event":"prompt","text":"Copying files now."})",
                                  R"({"event":"exit","code":)" + std::to_string(code) + "}"}));
  }
}

// A copy that has begun is summed up before the exit, as far as it went when a fatal end
// cuts it short.
TEST(UiExitDeathTest, ACopyBegunIsSummedUpJustBeforeTheExit) {
  fixtures::TempFolder folder;
  const std::filesystem::path log = folder.Path() / "install.log";
  EXPECT_EXIT(
      {
        platform::ForgetCopyTally();
        platform::transcript::Open(log.string());
        platform::MarkCopyBegun();
        platform::CountFolderCreated();
        platform::CountFileCopied(platform::TargetBefore::Missing, 1000);
        platform::CountFileCopied(platform::TargetBefore::Different, 20);
        platform::CountFileCopied(platform::TargetBefore::Same, 3);
        platform::CountFileNotCopied();
        platform::exit(3);
      },
      testing::ExitedWithCode(3), "");
  const std::vector<fixtures::TranscriptEvent> events = fixtures::ReadTranscript(log);
  // Counting a file or folder writes no line of its own; the counts appear together in the
  // summary.
  ASSERT_EQ(events.size(), 2u);
  fixtures::TranscriptEvent summary = fixtures::WithoutTime(events[0]);
  // The duration differs from run to run, so it is checked against a wide bound and removed before
  // the exact comparison.
  EXPECT_LT(std::stod(summary["seconds"]), 60.0);
  summary.erase("seconds");
  // A file that was the same before still counts as copied: 1000 + 20 + 3 = 1023 bytes. The file
  // not copied adds to its own count but not to the bytes.
  EXPECT_EQ(summary, (fixtures::TranscriptEvent{{"event", "summary"},
                                                {"folders_created", "1"},
                                                {"files_new", "1"},
                                                {"files_replaced", "1"},
                                                {"files_same", "1"},
                                                {"files_not_copied", "1"},
                                                {"bytes_copied", "1023"}}));
  EXPECT_EQ(fixtures::WithoutTime(events[1]),
            (fixtures::TranscriptEvent{{"event", "exit"}, {"code", "3"}}));
}

TEST(UiExitDeathTest, ExitWithoutATranscriptStillEnds) {
  // Closes a transcript that an earlier test in this process may have left open, which a forked
  // child would inherit.
  platform::transcript::Close();
  EXPECT_EXIT(platform::exit(3), testing::ExitedWithCode(3), "");
}

}  // namespace
