// The tracked allocator: its accounting, and the three-box report and end of a failed
// request, read back from the transcript of a death test.
#include "support/tracked_memory.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/common/faults.h"
#include "platform/common/interface_backend.h"
#include "platform/common/transcript.h"
#include "platform/system.h"
#include "support/process_end.h"
#include "tests/fixtures/sandbox_prefix.h"
#include "tests/fixtures/transcript_events.h"

namespace {

TEST(TrackedAlloc, CountsRequestsAndReleasesTheReportedSize) {
  for (int bytes : {1, 100, 4096, 262144}) {
    SCOPED_TRACE(bytes);
    const int before = TrackedAllocationTotal();
    void* block = TrackedAlloc(bytes);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(TrackedAllocationTotal(), before + bytes);
    // The whole block is the caller's (AddressSanitizer checks every byte).
    std::memset(block, 0x5A, static_cast<std::size_t>(bytes));
    const auto size = static_cast<int>(platform::GlobalSize(block));
    EXPECT_GE(size, bytes);
    TrackedFree(block);
    EXPECT_EQ(TrackedAllocationTotal(), before + bytes - size);
  }
}

TEST(TrackedAlloc, KeepsATotalOverInterleavedBlocks) {
  const int before = TrackedAllocationTotal();
  void* first = TrackedAlloc(300);
  void* second = TrackedAlloc(50);
  EXPECT_EQ(TrackedAllocationTotal(), before + 350);
  const auto firstSize = static_cast<int>(platform::GlobalSize(first));
  TrackedFree(first);
  EXPECT_EQ(TrackedAllocationTotal(), before + 350 - firstSize);
  const auto secondSize = static_cast<int>(platform::GlobalSize(second));
  TrackedFree(second);
  EXPECT_EQ(TrackedAllocationTotal(), before + 350 - firstSize - secondSize);
}

struct Box {
  std::string caption;
  std::string text;
  std::string style;
};

struct FailureCase {
  const char* name;
  int bytes;
  bool armFault;    // a negative request fails without reaching the heap
  bool persistent;  // every later allocation fails too
  int error;        // the platform's last error after the failed request
  std::size_t boxes;
  int heldBefore = 0;  // bytes of a block held when the request is made
};

// The block held while the request fails; kept here so that the leak check sees it held.
void* heldBlock = nullptr;

// Runs in the child of a death test: opens the transcript, takes the block held before,
// notes the total before the request, and makes the request fail.
void FailRequest(const FailureCase& c, const std::filesystem::path& transcript,
                 const std::filesystem::path& totalFile) {
  platform::transcript::Open(transcript.string());
  if (c.heldBefore > 0) heldBlock = TrackedAlloc(c.heldBefore);
  std::ofstream(totalFile) << TrackedAllocationTotal();
  if (c.armFault) {
    platform::faults::Arm(platform::faults::Operation::Allocate, 1, c.error, c.persistent);
  }
  TrackedAlloc(c.bytes);
}

// The detail text as the 80-character buffer holds it.
std::string DetailText(int bytes, int total, int error) {
  const std::string text = "attempted allocation = " + std::to_string(bytes) +
                           " bytes, heapUsage = " + std::to_string(total) +
                           ", win32 error = " + std::to_string(error);
  return text.substr(0, 79);
}

class TrackedAllocFailure : public testing::Test {
 protected:
  void SetUp() override { platform::UseInterface(nullptr); }
  void TearDown() override { platform::faults::Reset(); }

  fixtures::TempFolder folder_;
};

TEST_F(TrackedAllocFailure, ReportsInThreeBoxesThenEndsWithTheFatalStatus) {
  const std::vector<FailureCase> cases = {
      {"a failed request", 100, true, false, 1455, 3},
      {"a request while a block is held: the request and the total each in its place", 100, true,
       false, 1455, 3, 4000},
      {"figures too long for the detail text are cut", INT_MAX, true, false, 1455, 3},
      {"a negative request", -1, false, false, 8, 3},
      {"the third box's own block fails: no further box, no recursion", 100, true, true, 8, 2},
  };
  // Interactive runs end with 0 on this path; a run is unattended until main says otherwise.
  const int expectedCode = IsUnattendedRun() ? 3 : 0;
  int run = 0;
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto transcript = folder_.Path() / ("transcript-" + std::to_string(run) + ".jsonl");
    const auto totalFile = folder_.Path() / ("total-" + std::to_string(run++));
    EXPECT_EXIT(FailRequest(c, transcript, totalFile), testing::ExitedWithCode(expectedCode), "");

    int before = 0;
    std::ifstream(totalFile) >> before;
    const std::vector<Box> expected = {
        {"bexalloc failure", "FATAL memory allocation error", "0"},
        {"bexalloc failure", DetailText(c.bytes, before + c.bytes, c.error), "0"},
        {"Fatal Error",
         "Failure while allocating memory: " + std::to_string(static_cast<unsigned>(c.bytes)) +
             " bytes",
         "8192"},
    };
    const std::vector<fixtures::TranscriptEvent> events = fixtures::ReadTranscript(transcript);
    ASSERT_EQ(events.size(), c.boxes + 1);
    for (std::size_t i = 0; i < c.boxes; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(events[i].at("event"), "message");
      EXPECT_EQ(events[i].at("caption"), expected[i].caption);
      EXPECT_EQ(events[i].at("text"), expected[i].text);
      EXPECT_EQ(events[i].at("style"), expected[i].style);
    }
    EXPECT_EQ(events.back().at("event"), "exit");
    EXPECT_EQ(events.back().at("code"), std::to_string(expectedCode));
  }
}

}  // namespace
