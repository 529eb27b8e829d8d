// A source that changes while it is copied (cut short, grown, rewritten in place) at chosen
// points of the copy: before its first, second and last read, and after its last read
// (at the last write). Each is told, the old target stays whole, and the file is recorded
// as not copied, saying that it changed; a dry run tells it alike.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "folders/copy_failures.h"
#include "folders/copy_file.h"
#include "platform/common/faults.h"
#include "platform/system.h"
#include "tests/fixtures/sandbox_prefix.h"
#include "tests/folders/copy_fixture.h"

namespace {

namespace fs = std::filesystem;
using copy_testing::CopyTest;
using copy_testing::RandomBytes;
using platform::faults::Operation;

// Three whole blocks and a short one: four reads, the last one short, and four writes.
constexpr std::size_t kSourceBytes = 3 * kCopyBlockBytes + 1000;
constexpr int kLastRead = 4;
constexpr int kLastWrite = 4;

// The source the changes below work on, as the test's own process names it.
std::string changing;

void Overwrite(const char* mode, const std::string& bytes) {
  std::FILE* const file = std::fopen(changing.c_str(), mode);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  ASSERT_EQ(std::fclose(file), 0);
}
// Leaves the first 1000 bytes.
void CutShort() { Overwrite("wb", RandomBytes(kSourceBytes, 11).substr(0, 1000)); }
void Grow() { Overwrite("ab", RandomBytes(kCopyBlockBytes, 12)); }
// Other bytes of the same length, in the same file.
void RewriteInPlace() { Overwrite("r+b", RandomBytes(kSourceBytes, 13)); }

class CopyChangingSourceTest : public CopyTest {};

TEST_F(CopyChangingSourceTest, IsNeverInstalledAndIsReportedAsChanged) {
  struct Change {
    const char* name;
    void (*make)();
    const char* failure;
  } const changes[] = {
      {"cut short", CutShort, "the source changed while being copied: it was cut short"},
      {"grown", Grow, "the source changed while being copied: it grew"},
      {"rewritten in place", RewriteInPlace,
       "the source changed while being copied: it was written to"},
  };
  struct Point {
    const char* name;
    Operation operation;
    int nth;
  } const points[] = {
      {"before the first read", Operation::Read, 1},
      {"before the second read", Operation::Read, 2},
      {"before the last read", Operation::Read, kLastRead},
      {"after the last read", Operation::Write, kLastWrite},
  };
  changing = box_.Native("C:\\src\\f.bin").string();
  for (const bool dryRun : {false, true}) {
    for (const Change& change : changes) {
      for (const Point& point : points) {
        // A dry run writes nothing, so it has no point after its last read but the check.
        if (dryRun && point.operation == Operation::Write) continue;
        SCOPED_TRACE(testing::Message()
                     << change.name << " " << point.name << (dryRun ? ", dry run" : ""));
        const fs::path source = Write("C:\\src\\f.bin", RandomBytes(kSourceBytes, 10));
        Write("C:\\dst\\f.bin", "old");
        fixtures::WaitPastLastChange(source, box_.Root());
        ForgetCopyFailures();
        const std::size_t failuresBefore = Failures().size();
        const std::size_t listedBefore = Events("would-copy").size();
        platform::SetDryRun(dryRun ? platform::TRUE : platform::FALSE);
        platform::faults::ArmAction(point.operation, point.nth, change.make);
        const int copied = CopyOneFile("C:\\src\\f.bin", "C:\\dst\\f.bin");
        platform::SetDryRun(platform::FALSE);
        platform::faults::Reset();

        EXPECT_EQ(copied, 0);
        EXPECT_EQ(Read("C:\\dst\\f.bin"), "old");
        EXPECT_TRUE(TemporaryFilesBelow(box_.Root()).empty());
        EXPECT_EQ(CopyFailureCount(), 1);
        ASSERT_EQ(Failures().size(), failuresBefore + 1);
        EXPECT_EQ(Failures().back(),
                  std::make_pair(std::string("C:\\dst\\f.bin"), std::string(change.failure)));
        EXPECT_EQ(Events("would-copy").size(), listedBefore);
      }
    }
  }
}

// The points themselves change nothing: a source left alone is copied whole with the very
// same counts of reads and writes, so the table above hits the points it names.
TEST_F(CopyChangingSourceTest, ASourceLeftAloneIsCopiedWhole) {
  const std::string content = RandomBytes(kSourceBytes, 10);
  Write("C:\\src\\f.bin", content);
  Write("C:\\dst\\f.bin", "old");
  platform::faults::Arm(Operation::Read, kLastRead + 1, EIO);
  platform::faults::Arm(Operation::Write, kLastWrite + 1, EIO);
  EXPECT_EQ(CopyOneFile("C:\\src\\f.bin", "C:\\dst\\f.bin"), 1);
  EXPECT_EQ(platform::faults::Injected(), 0);
  EXPECT_EQ(Read("C:\\dst\\f.bin"), content);
  EXPECT_EQ(CopyFailureCount(), 0);
}

}  // namespace
