// Copying one file: byte for byte across block boundaries, the target replaced whole or
// left as it was, and every failure recorded with what went wrong.
#include "folders/copy_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include "folders/copy_failures.h"
#include "platform/common/faults.h"
#include "platform/common/testing.h"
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
    for (const bool oldTarget : {false, true}) {
      SCOPED_TRACE(testing::Message() << size << (oldTarget ? " over an old target" : ""));
      const std::string content = RandomBytes(size, static_cast<unsigned>(size));
      Write("C:\\src\\data.bin", content);
      box_.MakeFolder("C:\\dst");
      if (oldTarget) Write("C:\\dst\\data.bin", RandomBytes(size + kCopyBlockBytes, 1));
      ASSERT_EQ(CopyOneFile("C:\\src\\data.bin", "C:\\dst\\data.bin"), 1);
      EXPECT_EQ(Read("C:\\dst\\data.bin"), content);
      fs::remove_all(box_.Native("C:\\dst"));
    }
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
  fs::create_hard_link(file, box_.Native("C:\\src\\hard.txt"));
  struct Case {
    const char* target;
  } const cases[] = {{"C:\\src\\f.txt"}, {"c:/SRC/F.TXT"}, {"C:\\src\\hard.txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    ForgetCopyFailures();
    EXPECT_EQ(CopyOneFile("C:\\src\\f.txt", c.target), 0);
    EXPECT_EQ(CopyFailureCount(), 1);
  }
  EXPECT_EQ(fixtures::ReadWhole(file), "content");
  ASSERT_EQ(Failures().size(), 3u);
  EXPECT_EQ(Failures()[0].second, "the source and the target are the same file");
  EXPECT_TRUE(TemporaryFilesBelow(box_.Root()).empty());
}

TEST_F(CopyOneFileTest, FileIsNeverCopiedOntoItselfThroughALink) {
  if (!fixtures::PosixEntriesCanBeMade()) GTEST_SKIP() << "only Linux makes such entries";
  const fs::path file = Write("C:\\src\\f.txt", "content");
  fs::create_symlink(file, box_.Native("C:\\src\\link.txt"));
  EXPECT_EQ(CopyOneFile("C:\\src\\f.txt", "C:\\src\\link.txt"), 0);
  EXPECT_EQ(CopyFailureCount(), 1);
  EXPECT_EQ(fixtures::ReadWhole(file), "content");
  EXPECT_TRUE(fs::is_symlink(box_.Native("C:\\src\\link.txt")));
  ASSERT_EQ(Failures().size(), 1u);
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

// Nothing in the target's folder but the target itself is ever replaced or removed: not a
// file named as the replacement file was once named after its target, nor one that bears
// the prefix of the names it takes now, nor a folder of that form.
TEST_F(CopyOneFileTest, EntriesNamedLikeReplacementFilesAreLeftAlone) {
  Write("C:\\src\\f.txt", "new");
  Write("C:\\dst\\f.txt", "old");
  const std::string prefix = platform::kReplacementNamePrefix;
  const std::vector<std::string> usersFiles = {"f.txt.tci~", "f.txt.tci~.tci~", prefix,
                                               prefix + "000000", prefix + "zzzzzz"};
  for (const std::string& name : usersFiles) Write("C:\\dst\\" + name, "the user's " + name);
  box_.MakeFolder("C:\\dst\\" + prefix + "folder");
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "named" : "unnamed");
    platform::ForceNamedReplacementFiles(named ? platform::TRUE : platform::FALSE);
    ASSERT_EQ(CopyOneFile("C:\\src\\f.txt", "C:\\dst\\f.txt"), 1);
    platform::ForceNamedReplacementFiles(platform::FALSE);
    EXPECT_EQ(Read("C:\\dst\\f.txt"), "new");
    for (const std::string& name : usersFiles) {
      EXPECT_EQ(Read("C:\\dst\\" + name), "the user's " + name);
    }
    EXPECT_TRUE(fs::is_directory(box_.Native("C:\\dst\\" + prefix + "folder")));
    EXPECT_EQ(std::distance(fs::directory_iterator(box_.Native("C:\\dst")), {}),
              static_cast<long>(usersFiles.size() + 2));
  }
}

// The copy composes no temporary path of its own, so every target that fits in a Path is
// copied, up to 259 characters and a last component of 255 bytes, the most a name may
// have on Linux.
TEST_F(CopyOneFileTest, EveryTargetThatFitsInAPathIsCopied) {
  Write("C:\\src\\f.txt", "new");
  struct Case {
    std::string target;
    int copied;
  };
  std::vector<Case> cases;
  for (std::size_t length = 253; length <= platform::MAX_PATH; ++length) {
    cases.push_back({testing_support::PathOfLength(length - 6, 'd') + "\\f.txt",
                     length < platform::MAX_PATH ? 1 : 0});
  }
  cases.push_back({"C:\\" + std::string(255, 'n'), 1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.size());
    box_.MakeFolder(c.target.substr(0, c.target.rfind('\\')));
    ForgetCopyFailures();
    EXPECT_EQ(CopyOneFile("C:\\src\\f.txt", c.target.c_str()), c.copied);
    EXPECT_EQ(Exists(c.target), c.copied == 1);
    EXPECT_EQ(CopyFailureCount(), 1 - c.copied);
    fs::remove_all(box_.Native("C:\\" + std::string(100, 'd')));
  }
  EXPECT_EQ(Failures().size(), 1u);
  EXPECT_EQ(Failures().back().second, "the target cannot be created: File name too long");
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

// Where no old target exists, a failed copy leaves no file at all, not an empty one nor
// one cut short, whichever step fails: a full disk in the middle, or the last step, which
// gives a new file its name.
TEST_F(CopyOneFileTest, FailedCopyOfANewFileLeavesNothing) {
  struct Case {
    const char* name;
    Operation operation;
    int nth;
    int error;
  } const cases[] = {
      {"the target's creation", Operation::FileOpen, 2, EACCES},
      {"the second read", Operation::Read, 2, EIO},
      {"the disk full at the second block", Operation::Write, 2, ENOSPC},
      {"the close", Operation::Close, 1, EIO},
      {"the naming", Operation::Rename, 1, static_cast<int>(platform::ERROR_DISK_FULL)},
  };
  Write("C:\\src\\f.bin", RandomBytes(kCopyBlockBytes + 1, 3));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    box_.MakeFolder("C:\\dst");
    platform::faults::Arm(c.operation, c.nth, c.error);
    EXPECT_EQ(CopyOneFile("C:\\src\\f.bin", "C:\\dst\\f.bin"), 0);
    EXPECT_EQ(platform::faults::Injected(), 1);
    platform::faults::Reset();
    EXPECT_TRUE(fs::is_empty(box_.Native("C:\\dst")));
  }
}

// The copy compares the target's bytes with the source's as it reads them, the dry run
// alike: only a target that ends where the source ends, every byte agreeing, is the same,
// however near the difference lies to a block's edge or the end. The target is replaced
// all the same.
TEST_F(CopyOneFileTest, TheCopyTellsATargetOfTheSameBytesFromAnyOther) {
  const std::string content = RandomBytes(2 * kCopyBlockBytes + 17, 7);
  std::string lastByteChanged = content;
  lastByteChanged.back() ^= 1;
  std::string blockEdgeChanged = content;
  blockEdgeChanged[kCopyBlockBytes] ^= 1;
  struct Case {
    const char* name;
    std::string source;
    std::optional<std::string> target;  // none: no file at the target
    const char* action;
  } const cases[] = {
      {"nothing there", content, std::nullopt, "new"},
      {"the same bytes", content, content, "same"},
      {"the last byte differs", content, lastByteChanged, "replace"},
      {"the first byte of the second block differs", content, blockEdgeChanged, "replace"},
      {"a byte longer", content, content + "x", "replace"},
      {"a byte shorter", content, content.substr(0, content.size() - 1), "replace"},
      {"an empty file over an empty one", "", "", "same"},
      {"an empty file over one byte", "", "x", "replace"},
  };
  for (const bool dryRun : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (dryRun ? ", dry run" : ""));
      Write("C:\\src\\f.bin", c.source);
      box_.MakeFolder("C:\\dst");
      fs::remove(box_.Native("C:\\dst\\f.bin"));
      if (c.target) Write("C:\\dst\\f.bin", *c.target);
      const char* const event = dryRun ? "would-copy" : "copied";
      const std::size_t before = Events(event).size();
      platform::SetDryRun(dryRun ? platform::TRUE : platform::FALSE);
      const int copied = CopyOneFile("C:\\src\\f.bin", "C:\\dst\\f.bin");
      platform::SetDryRun(platform::FALSE);

      EXPECT_EQ(copied, 1);
      std::vector<copy_testing::Event> listed = Events(event);
      ASSERT_EQ(listed.size(), before + 1);
      EXPECT_EQ(listed.back()["action"], c.action);
      EXPECT_EQ(listed.back()["size"], std::to_string(c.source.size()));
      // A dry run leaves the target as it was.
      if (!dryRun) {
        EXPECT_EQ(Read("C:\\dst\\f.bin"), c.source);
      } else if (c.target) {
        EXPECT_EQ(Read("C:\\dst\\f.bin"), *c.target);
      }
    }
  }
  EXPECT_EQ(CopyFailureCount(), 0);
  EXPECT_TRUE(TemporaryFilesBelow(box_.Root()).empty());
}

// A dry run reads the source through as the copy would and lists it with what the real
// copy will count at the target, writing nothing; a source the copy could not read is
// reported as the copy would report it, never listed.
TEST_F(CopyOneFileTest, DryRunListsWhatTheCopyWouldFindAndFailsWhatItWouldFail) {
  struct Case {
    const char* name;
    const char* target;  // null: no file at the target
    int readFault;       // the read that fails, 0 for none
    const char* action;  // null when the file is reported instead
  } const cases[] = {
      {"nothing there", nullptr, 0, "new"},
      {"the same bytes", "source bytes", 0, "same"},
      {"other bytes of the same size", "SOURCE BYTES", 0, "replace"},
      {"a shorter file", "source", 0, "replace"},
      {"an empty file", "", 0, "replace"},
      {"the first read failing", "source bytes", 1, nullptr},
      {"the first read failing, nothing there", nullptr, 1, nullptr},
  };
  Write("C:\\src\\f.txt", "source bytes");
  const struct DryRun {
    DryRun() { platform::SetDryRun(platform::TRUE); }
    ~DryRun() { platform::SetDryRun(platform::FALSE); }
  } dryRun;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    box_.MakeFolder("C:\\dst");
    fs::remove(box_.Native("C:\\dst\\f.txt"));
    if (c.target != nullptr) Write("C:\\dst\\f.txt", c.target);
    ForgetCopyFailures();
    const std::size_t listedBefore = Events("would-copy").size();
    if (c.readFault != 0) platform::faults::Arm(Operation::Read, c.readFault, EIO);

    const int copied = CopyOneFile("C:\\src\\f.txt", "C:\\dst\\f.txt");
    platform::faults::Reset();

    std::vector<copy_testing::Event> listed = Events("would-copy");
    ASSERT_EQ(Exists("C:\\dst\\f.txt"), c.target != nullptr);
    if (c.target != nullptr) {
      EXPECT_EQ(Read("C:\\dst\\f.txt"), c.target);
    }
    if (c.action == nullptr) {
      EXPECT_EQ(copied, 0);
      EXPECT_EQ(listed.size(), listedBefore);
      EXPECT_EQ(CopyFailureCount(), 1);
      EXPECT_EQ(Failures().back(),
                std::make_pair(std::string("C:\\dst\\f.txt"),
                               std::string("the source cannot be read: Input/output error")));
      continue;
    }
    EXPECT_EQ(copied, 1);
    EXPECT_EQ(CopyFailureCount(), 0);
    ASSERT_EQ(listed.size(), listedBefore + 1);
    EXPECT_EQ(listed.back()["action"], c.action);
    EXPECT_EQ(listed.back()["size"], "12");
  }
}

}  // namespace
