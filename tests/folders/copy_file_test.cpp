// Copying one file: byte for byte across block boundaries, the target replaced whole or
// left as it was, and every failure recorded with what went wrong.
#include "folders/copy_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "folders/copy_failures.h"
#include "platform/faults.h"
#include "tests/folders/copy_fixture.h"
#include "tests/folders/long_paths.h"

namespace {

namespace fs = std::filesystem;
using copy_testing::CopyTest;
using copy_testing::FailureList;
using copy_testing::RandomBytes;
using platform::faults::Operation;

class CopyOneFileTest : public CopyTest {};

TEST_F(CopyOneFileTest, CopiesByteForByteAcrossBlockBoundaries) {
  const std::size_t sizes[] = {0,
                               1,
                               kCopyBlockBytes - 1,
                               kCopyBlockBytes,
                               kCopyBlockBytes + 1,
                               2 * kCopyBlockBytes,
                               3 * 1024 * 1024 + 17};
  for (const std::size_t size : sizes) {
    SCOPED_TRACE(size);
    const std::string content = RandomBytes(size, static_cast<unsigned>(size));
    Write("C:\\src\\data.bin", content);
    box_.MakeFolder("C:\\dst");
    ASSERT_EQ(CopyOneFile("C:\\src\\data.bin", "C:\\dst\\data.bin"), 1);
    EXPECT_EQ(Read("C:\\dst\\data.bin"), content);
    fs::remove_all(box_.Native("C:\\dst"));
  }
  EXPECT_TRUE(TemporaryFilesBelow(box_.Root()).empty());
}

TEST_F(CopyOneFileTest, LongerOldTargetIsReplacedWhole) {
  Write("C:\\src\\f.txt", "new");
  Write("C:\\dst\\f.txt", RandomBytes(kCopyBlockBytes + 5, 1));
  ASSERT_EQ(CopyOneFile("C:\\src\\f.txt", "C:\\dst\\f.txt"), 1);
  EXPECT_EQ(Read("C:\\dst\\f.txt"), "new");
  EXPECT_EQ(CopyFailureCount(), 0);
  EXPECT_TRUE(Failures().empty());
}

TEST_F(CopyOneFileTest, ReadOnlyTargetIsLeftAloneAndRecorded) {
  Write("C:\\src\\f.txt", "new");
  const fs::path target = Write("C:\\dst\\f.txt", "old");
  fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(CopyOneFile("C:\\src\\f.txt", "C:\\dst\\f.txt"), 0);
  EXPECT_EQ(Read("C:\\dst\\f.txt"), "old");
  EXPECT_EQ(Failures(), (FailureList{{"C:\\dst\\f.txt", "the target is read-only"}}));
  EXPECT_EQ(FirstCopyFailures(), std::vector<std::string>{"C:\\dst\\f.txt"});
}

TEST_F(CopyOneFileTest, FileIsNeverCopiedOntoItself) {
  const fs::path file = Write("C:\\src\\f.txt", "content");
  fs::create_symlink(file, box_.Native("C:\\src\\link.txt"));
  fs::create_hard_link(file, box_.Native("C:\\src\\hard.txt"));
  struct Case {
    const char* target;
  } const cases[] = {
      {"C:\\src\\f.txt"}, {"c:/SRC/F.TXT"}, {"C:\\src\\link.txt"}, {"C:\\src\\hard.txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    ForgetCopyFailures();
    EXPECT_EQ(CopyOneFile("C:\\src\\f.txt", c.target), 0);
    EXPECT_EQ(CopyFailureCount(), 1);
  }
  EXPECT_EQ(fixtures::ReadWhole(file), "content");
  EXPECT_TRUE(fs::is_symlink(box_.Native("C:\\src\\link.txt")));
  ASSERT_EQ(Failures().size(), 4u);
  EXPECT_EQ(Failures()[0].second, "the source and the target are the same file");
  EXPECT_TRUE(TemporaryFilesBelow(box_.Root()).empty());
}

TEST_F(CopyOneFileTest, MissingSourceIsRecordedAndCreatesNothing) {
  box_.MakeFolder("C:\\dst");
  EXPECT_EQ(CopyOneFile("C:\\src\\gone.txt", "C:\\dst\\gone.txt"), 0);
  EXPECT_FALSE(Exists("C:\\dst\\gone.txt"));
  EXPECT_EQ(Failures(), (FailureList{{"C:\\dst\\gone.txt",
                                      "the source cannot be opened: No such file or directory"}}));
}

// A temporary file left by a killed process has the name the next copy of its file uses.
TEST_F(CopyOneFileTest, LeftoverTemporaryFileIsReplaced) {
  Write("C:\\src\\f.txt", "new");
  Write("C:\\dst\\f.txt", "old");
  Write(std::string("C:\\dst\\f.txt") + kTemporarySuffix, "half-written");
  ASSERT_EQ(CopyOneFile("C:\\src\\f.txt", "C:\\dst\\f.txt"), 1);
  EXPECT_EQ(Read("C:\\dst\\f.txt"), "new");
  EXPECT_TRUE(TemporaryFilesBelow(box_.Root()).empty());
}

// A payload that holds a file named like another's temporary file keeps it: the
// temporary name steps past every name of that form the source folder holds.
TEST_F(CopyOneFileTest, TemporaryNameNeverNamesAPayloadFile) {
  const std::string suffix = kTemporarySuffix;
  Write("C:\\src\\f", "new f");
  Write("C:\\src\\f" + suffix, "payload 1");
  box_.MakeFolder("C:\\src\\f" + suffix + suffix);
  Write("C:\\dst\\f" + suffix, "payload 1");
  box_.MakeFolder("C:\\dst\\f" + suffix + suffix);
  ASSERT_EQ(CopyOneFile("C:\\src\\f", "C:\\dst\\f"), 1);
  EXPECT_EQ(Read("C:\\dst\\f"), "new f");
  EXPECT_EQ(Read("C:\\dst\\f" + suffix), "payload 1");
  EXPECT_TRUE(fs::is_directory(box_.Native("C:\\dst\\f" + suffix + suffix)));
  EXPECT_FALSE(Exists("C:\\dst\\f" + suffix + suffix + suffix));
}

// The temporary path is the target's and the suffix: a target that leaves no room for it
// is recorded, and nothing is written under a cut name.
TEST_F(CopyOneFileTest, TemporaryPathThatDoesNotFitIsRecorded) {
  Write("C:\\src\\f.txt", "new");
  const std::size_t room = platform::MAX_PATH - 1 - (sizeof kTemporarySuffix - 1);
  struct Case {
    std::size_t targetLength;
    int copied;
  } const cases[] = {{room - 1, 1}, {room, 1}, {room + 1, 0}, {platform::MAX_PATH - 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.targetLength);
    const std::string folder = testing_support::PathOfLength(c.targetLength - 6, 'd');
    const std::string target = folder + "\\f.txt";
    ASSERT_EQ(target.size(), c.targetLength);
    box_.MakeFolder(folder);
    ForgetCopyFailures();
    EXPECT_EQ(CopyOneFile("C:\\src\\f.txt", target.c_str()), c.copied);
    EXPECT_EQ(Exists(target), c.copied == 1);
    EXPECT_EQ(CopyFailureCount(), 1 - c.copied);
    fs::remove_all(box_.Native("C:\\" + std::string(100, 'd')));
  }
  EXPECT_EQ(Failures().size(), 2u);
  EXPECT_EQ(Failures().back().second, "the path is too long");
  EXPECT_TRUE(TemporaryFilesBelow(box_.Root()).empty());
}

// Each operation of the copy failing once: the target keeps its old content, the
// temporary file is gone, and the record says what failed. Opens and closes count in
// the order of the copy: the source, then the temporary file.
TEST_F(CopyOneFileTest, EachFailingStepLeavesTheOldTargetAndIsRecorded) {
  struct Case {
    Operation operation;
    int nth;
    int error;
    const char* failure;  // null when the copy still succeeds
  } const cases[] = {
      {Operation::FileOpen, 1, EACCES, "the source cannot be opened: Permission denied"},
      {Operation::FileOpen, 2, EACCES, "the target cannot be created: Permission denied"},
      {Operation::Allocate, 1, platform::ERROR_NOT_ENOUGH_MEMORY,
       "there is no memory for the copy buffer"},
      {Operation::Read, 1, EIO, "the source cannot be read: Input/output error"},
      {Operation::Read, 2, EIO, "the source cannot be read: Input/output error"},
      {Operation::Write, 1, ENOSPC, "the target cannot be written: No space left on device"},
      {Operation::Write, 2, ENOSPC, "the target cannot be written: No space left on device"},
      {Operation::Close, 1, ENOSPC, "the target cannot be closed: No space left on device"},
      {Operation::Close, 2, EIO, nullptr},
      {Operation::Rename, 1, platform::ERROR_ACCESS_DENIED,
       "the target cannot be replaced: access is denied"},
      {Operation::Rename, 1, platform::ERROR_DISK_FULL,
       "the target cannot be replaced: the disk is full"},
      {Operation::Rename, 1, 9999, "the target cannot be replaced: system error 9999"},
  };
  const std::string content = RandomBytes(2 * kCopyBlockBytes + 3, 7);
  Write("C:\\src\\f.bin", content);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.operation) << " #" << c.nth);
    Write("C:\\dst\\f.bin", "old");
    ForgetCopyFailures();
    platform::faults::Arm(c.operation, c.nth, c.error);
    const int copied = CopyOneFile("C:\\src\\f.bin", "C:\\dst\\f.bin");
    EXPECT_EQ(platform::faults::Injected(), 1);
    platform::faults::Reset();
    EXPECT_TRUE(TemporaryFilesBelow(box_.Root()).empty());
    if (c.failure == nullptr) {
      EXPECT_EQ(copied, 1);
      EXPECT_EQ(Read("C:\\dst\\f.bin"), content);
      EXPECT_EQ(CopyFailureCount(), 0);
      continue;
    }
    EXPECT_EQ(copied, 0);
    EXPECT_EQ(Read("C:\\dst\\f.bin"), "old");
    EXPECT_EQ(CopyFailureCount(), 1);
    ASSERT_FALSE(Failures().empty());
    EXPECT_EQ(Failures().back(),
              std::make_pair(std::string("C:\\dst\\f.bin"), std::string(c.failure)));
  }
}

// Where no old target exists, a failed copy leaves no file at all, not an empty one.
TEST_F(CopyOneFileTest, FailedCopyOfANewFileLeavesNothing) {
  Write("C:\\src\\f.bin", RandomBytes(kCopyBlockBytes + 1, 3));
  box_.MakeFolder("C:\\dst");
  platform::faults::Arm(Operation::Write, 2, ENOSPC);
  EXPECT_EQ(CopyOneFile("C:\\src\\f.bin", "C:\\dst\\f.bin"), 0);
  EXPECT_TRUE(fs::is_empty(box_.Native("C:\\dst")));
}

}  // namespace
