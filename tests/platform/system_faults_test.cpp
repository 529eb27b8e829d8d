// The fault seam: the Nth call of one operation fails, once or from then on, and Reset
// forgets it all.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/common/faults.h"
#include "platform/system.h"
#include "tests/fixtures/sandbox_prefix.h"

namespace {
namespace fs = std::filesystem;
using namespace platform;
using faults::Operation;

// The armed faults live outside the fixture, so they are reset on both sides of each test. The
// sandbox member is built before the constructor's body and torn down after the destructor's, by
// which time the faults are already reset.
class FaultSeam : public ::testing::Test {
 protected:
  FaultSeam() { faults::Reset(); }
  ~FaultSeam() override { faults::Reset(); }

  // Writes one byte to a fresh stream; true when the write went through.
  bool WriteOnce(std::FILE* stream) { return platform::fwrite("x", 1, 1, stream) == 1; }

  fixtures::SandboxPrefix sandbox_;
};

TEST_F(FaultSeam, TheNthCallFailsOnce) {
  std::FILE* out = platform::fopen("C:\\out.bin", "wb");
  ASSERT_NE(out, nullptr);
  // The count starts at arming: of the four writes the first passes, the second fails and the last
  // two pass, which leaves three bytes in the file.
  faults::Arm(Operation::Write, 2, ENOSPC);
  EXPECT_TRUE(WriteOnce(out));
  errno = 0;
  EXPECT_FALSE(WriteOnce(out));
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_TRUE(std::ferror(out));
  // The error flag stays on a stream until it is cleared. Cleared here, the close below answers 0;
  // the next test leaves it set and its close answers EOF.
  std::clearerr(out);
  EXPECT_TRUE(WriteOnce(out));
  EXPECT_TRUE(WriteOnce(out));
  EXPECT_EQ(faults::Injected(), 1);
  EXPECT_EQ(platform::fclose(out), 0);
  EXPECT_EQ(fixtures::ReadWhole(sandbox_.Native("C:\\out.bin")), "xxx");
}

TEST_F(FaultSeam, APersistentFaultFailsEveryCallFromTheNthOn) {
  std::FILE* out = platform::fopen("C:\\out.bin", "wb");
  ASSERT_NE(out, nullptr);
  // The last argument makes the fault persistent. Writes 1 and 2 pass, 3 to 6 fail and are tallied
  // as four, and write 7 passes after the reset, so the file holds the bytes of 1, 2 and 7.
  faults::Arm(Operation::Write, 3, EIO, true);
  EXPECT_TRUE(WriteOnce(out));
  EXPECT_TRUE(WriteOnce(out));
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(WriteOnce(out));
  EXPECT_EQ(faults::Injected(), 4);
  faults::Reset();
  EXPECT_EQ(faults::Injected(), 0);
  EXPECT_TRUE(WriteOnce(out));
  // The bytes of the failed writes are lost: the close says so.
  errno = 0;
  EXPECT_EQ(platform::fclose(out), EOF);
  EXPECT_EQ(errno, EIO);
  EXPECT_EQ(fixtures::ReadWhole(sandbox_.Native("C:\\out.bin")), "xxx");
}

TEST_F(FaultSeam, CountsAreKeptPerOperation) {
  faults::Arm(Operation::FolderCreate, 2, EACCES);
  // Used up by the first commit, so the second replacement of the same path goes through.
  faults::Arm(Operation::Rename, 1, ERROR_ACCESS_DENIED);
  // Calls of other operations do not move the folder-creation count on.
  std::FILE* out = platform::fopen("C:\\a.txt", "wb");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(platform::fclose(out), 0);
  ReplacementFile* first = CreateReplacementFile("C:\\b.txt", nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(CommitReplacementFile(first), CommitResult::RenameFailed);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(fs::exists(sandbox_.Native("C:\\b.txt")));
  EXPECT_EQ(platform::_mkdir("C:\\One"), 0);
  errno = 0;
  EXPECT_EQ(platform::_mkdir("C:\\Two"), -1);
  EXPECT_EQ(errno, EACCES);
  EXPECT_FALSE(fs::exists(sandbox_.Native("C:\\Two")));
  EXPECT_EQ(platform::_mkdir("C:\\Two"), 0);
  ReplacementFile* second = CreateReplacementFile("C:\\b.txt", nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(CommitReplacementFile(second), CommitResult::Committed);
  EXPECT_EQ(faults::Injected(), 2);
}

TEST_F(FaultSeam, EachOperationFailsTheWayItsCallReportsErrors) {
  // GlobalAlloc reports through GetLastError and the stream calls through errno, so the code given
  // to Arm has to be one of the kind its operation reports.
  faults::Arm(Operation::Allocate, 1, ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(GlobalAlloc(GMEM_FIXED, 16), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);

  faults::Arm(Operation::FileOpen, 1, EMFILE);
  errno = 0;
  EXPECT_EQ(platform::fopen("C:\\new.txt", "wb"), nullptr);
  EXPECT_EQ(errno, EMFILE);
  EXPECT_FALSE(fs::exists(sandbox_.Native("C:\\new.txt")));

  sandbox_.WriteFile("C:\\in.txt", "content");
  std::FILE* in = platform::fopen("C:\\in.txt", "rb");
  ASSERT_NE(in, nullptr);
  faults::Arm(Operation::Read, 1, EIO);
  char buffer[16];
  errno = 0;
  EXPECT_EQ(platform::fread(buffer, 1, sizeof buffer, in), 0u);
  EXPECT_EQ(errno, EIO);
  EXPECT_TRUE(std::ferror(in)) << "a failed read must not look like the end of the file";

  // A failed close still releases the stream; the leak checker would see it otherwise.
  faults::Arm(Operation::Close, 1, EIO);
  errno = 0;
  EXPECT_EQ(platform::fclose(in), EOF);
  EXPECT_EQ(errno, EIO);
  // Arming again does not clear the tally: one fault each from the allocation, the open, the read
  // and the close.
  EXPECT_EQ(faults::Injected(), 4);
}

TEST_F(FaultSeam, ThePlatformIdCanBeOverriddenAndRestored) {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  faults::OverridePlatformId(1);
  EXPECT_EQ(faults::PlatformIdOverride(), 1);
  ASSERT_TRUE(GetVersionExA(&info));
  EXPECT_EQ(info.dwPlatformId, 1u);
  faults::OverridePlatformId(-1);
  ASSERT_TRUE(GetVersionExA(&info));
  EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
  // A negative value stands for no override, as the -1 above does. Starting from zero shows that
  // Reset goes back to a negative value, not merely to zero.
  faults::OverridePlatformId(0);
  faults::Reset();
  EXPECT_LT(faults::PlatformIdOverride(), 0);
  ASSERT_TRUE(GetVersionExA(&info));
  EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
}

int actionsRun = 0;
void CountAction() { ++actionsRun; }

// An action given as text runs at the Nth call of its operation, which then goes on, and
// a text of any other form arms nothing.
TEST_F(FaultSeam, AnActionRunsAtTheNthCallOfItsOperation) {
  // Refused are a missing or empty part, a count below 1, anything after the digits, and an
  // operation name that differs even in letter case.
  const char* const refused[] = {"",         "write",    "write:",  "write:0", "write:-2",
                                 "write:3x", "writes:3", "Write:3", ":3",      "write:3:4"};
  for (const char* text : refused) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(faults::ArmActionFromText(text, CountAction));
  }
  std::FILE* out = platform::fopen("C:\\out.bin", "wb");
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(WriteOnce(out));
  actionsRun = 0;
  // The write made before this does not count: the action runs within the third write of the loop,
  // the fourth of the stream. Each pass checks before it writes, so it still sees 0 at pass 3 and
  // sees 1 at pass 4.
  ASSERT_TRUE(faults::ArmActionFromText("write:3", CountAction));
  for (int call = 1; call <= 4; ++call) {
    SCOPED_TRACE(call);
    EXPECT_EQ(actionsRun, call <= 3 ? 0 : 1);
    EXPECT_TRUE(WriteOnce(out));
  }
  EXPECT_EQ(actionsRun, 1);
  EXPECT_EQ(faults::Injected(), 0);
  EXPECT_EQ(platform::fclose(out), 0);
  EXPECT_EQ(fixtures::ReadWhole(sandbox_.Native("C:\\out.bin")), "xxxxx");
  ASSERT_TRUE(faults::ArmActionFromText("mkdir:1", CountAction));
  EXPECT_EQ(platform::_mkdir("C:\\made"), 0);
  EXPECT_EQ(actionsRun, 2);
}

}  // namespace
