// Fault sweeps over a tree copy: the Nth call of one operation fails, for N = 1, 2, 3 …
// until a run injects no fault. After every run each target holds its old or its new
// content, no temporary file is left, and exactly the targets not brought over are
// recorded, once each in the record and in the transcript.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <set>
#include <string>

#include "folders/copy_failures.h"
#include "folders/copy_tree.h"
#include "platform/common/faults.h"
#include "tests/folders/copy_fixture.h"

namespace {

namespace fs = std::filesystem;
using copy_testing::CopyTest;
using copy_testing::RandomBytes;
using platform::faults::Operation;

struct PayloadFile {
  std::string name;  // below the source and the target folders
  std::string fresh;
  bool hasOld;
  std::string old;
};

class CopyFaultSweepTest : public CopyTest {
 protected:
  CopyFaultSweepTest()
      : files_{
            {"a.txt", "A new", true, "A old, and longer"},
            {"big.bin", RandomBytes(2 * kCopyBlockBytes + 100, 1), true,
             RandomBytes(kCopyBlockBytes + 7, 2)},
            {"sub\\b.txt", "B new", true, "B old"},
            {"sub\\deep\\c.txt", "C new", false, ""},
            {"fresh\\d.txt", "D new", false, ""},
        } {
    for (const PayloadFile& file : files_) Write("C:\\src\\" + file.name, file.fresh);
  }

  // The destination as a previous installation left it: the old files, in dst and
  // dst\sub; sub\deep and fresh are still to be created.
  void RestoreOldTargets() const {
    fs::remove_all(box_.Native("C:\\dst"));
    for (const PayloadFile& file : files_) {
      if (file.hasOld) Write("C:\\dst\\" + file.name, file.old);
    }
  }

  // Runs the sweep of one armed fault; returns how many runs injected one.
  int Sweep(Operation operation, int error, bool persistent) {
    int runsWithFault = 0;
    for (int nth = 1;; ++nth) {
      SCOPED_TRACE(testing::Message() << "fault at call " << nth);
      RestoreOldTargets();
      ForgetCopyFailures();
      const std::size_t eventsBefore = Failures().size();

      platform::faults::Arm(operation, nth, error, persistent);
      CopyFolderTree(statusLine_, "C:\\src", "C:\\dst");
      const int injected = platform::faults::Injected();
      platform::faults::Reset();

      CheckRun(eventsBefore);
      if (injected == 0) {
        EXPECT_EQ(CopyFailureCount(), 0) << testing::PrintToString(Failures());
        return runsWithFault;
      }
      ++runsWithFault;
      if (nth > 200) {
        ADD_FAILURE() << "the sweep does not end";
        return runsWithFault;
      }
    }
  }

  void CheckRun(std::size_t eventsBefore) const {
    const copy_testing::FailureList all = Failures();
    const copy_testing::FailureList run(all.begin() + static_cast<long>(eventsBefore), all.end());
    EXPECT_EQ(static_cast<std::size_t>(CopyFailureCount()), run.size());
    std::multiset<std::string> recorded;
    for (const auto& failure : run) recorded.insert(failure.first);

    for (const PayloadFile& file : files_) {
      SCOPED_TRACE(file.name);
      const std::string target = "C:\\dst\\" + file.name;
      const bool present = Exists(target);
      const std::string content = present ? Read(target) : std::string();
      const bool isNew = present && content == file.fresh;
      if (!isNew) {
        EXPECT_EQ(present, file.hasOld);
        if (file.hasOld) {
          EXPECT_EQ(content, file.old);
        }
      }
      EXPECT_EQ(recorded.count(target), isNew ? 0u : 1u);
    }
    EXPECT_TRUE(TemporaryFilesBelow(box_.Native("C:\\dst")).empty())
        << testing::PrintToString(TemporaryFilesBelow(box_.Native("C:\\dst")));
  }

  std::vector<PayloadFile> files_;
};

TEST_F(CopyFaultSweepTest, EveryOperationFailingAtEveryPoint) {
  struct Case {
    Operation operation;
    int error;
    const char* name;
  } const cases[] = {
      {Operation::Write, ENOSPC, "write"},
      {Operation::FileOpen, EACCES, "open"},
      {Operation::Close, EIO, "close"},
      {Operation::Rename, static_cast<int>(platform::ERROR_DISK_FULL), "rename"},
      {Operation::FolderCreate, EACCES, "folder creation"},
      {Operation::Allocate, static_cast<int>(platform::ERROR_NOT_ENOUGH_MEMORY), "allocation"},
      {Operation::Read, EIO, "read"},
  };
  for (const Case& c : cases) {
    for (const bool persistent : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (persistent ? ", from then on" : ", once"));
      EXPECT_GT(Sweep(c.operation, c.error, persistent), 0);
    }
  }
}

}  // namespace
