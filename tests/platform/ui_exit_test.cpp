// Ending the process: the exit code, and the transcript closed with its exit line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/common/transcript.h"
#include "platform/process.h"
#include "tests/fixtures/sandbox_prefix.h"

namespace {

TEST(UiExitDeathTest, ExitRecordsItsCodeAsTheLastLineThenEndsTheProcess) {
  for (const int code : {0, 2, 4}) {
    SCOPED_TRACE(code);
    fixtures::TempFolder folder;
    const std::filesystem::path log = folder.Path() / "install.log";
    EXPECT_EXIT(
        {
          platform::transcript::Open(log.string());
          platform::transcript::Prompt("Copying files now.");
          platform::exit(code);
        },
        testing::ExitedWithCode(code), "");
    EXPECT_EQ(fixtures::ReadWhole(log),
              "{\"event\":\"prompt\",\"text\":\"Copying files now.\"}\n"
              "{\"event\":\"exit\",\"code\":" +
                  std::to_string(code) + "}\n");
  }
}

TEST(UiExitDeathTest, ExitWithoutATranscriptStillEnds) {
  platform::transcript::Close();
  EXPECT_EXIT(platform::exit(3), testing::ExitedWithCode(3), "");
}

}  // namespace
