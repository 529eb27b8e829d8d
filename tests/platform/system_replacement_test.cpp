// Replacement files: the target replaced whole at the commit or left as it was, and no
// file of the replacement left in the folder, whichever step fails. Every case runs both
// ways: unnamed (where the file system has unnamed files) and named from the creation on
// (forced, as on a file system without them).
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/faults.h"
#include "platform/system.h"
#include "tests/fixtures/sandbox_prefix.h"
#include "tests/platform/system_test_support.h"

namespace {
namespace fs = std::filesystem;
using namespace platform;
using faults::Operation;
using fixtures::ReadWhole;
using Names = std::vector<std::string>;

constexpr char kTarget[] = "C:\\Dir\\target.txt";
constexpr char kTemporary[] = "C:\\Dir\\target.txt.tci~";
constexpr char kTemporaryName[] = "target.txt.tci~";

// Whether `folder` can hold unnamed files.
bool HoldsUnnamedFiles(const fs::path& folder) {
  const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// The descriptors the process has open.
int OpenDescriptors() {
  int count = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

class Replacement : public ::testing::TestWithParam<bool> {
 protected:
  Replacement() {
    folder_ = sandbox_.MakeFolder("C:\\Dir");
    faults::Reset();
    ForceNamedReplacementFiles(Named() ? TRUE : FALSE);
  }
  ~Replacement() override {
    faults::Reset();
    ForceNamedReplacementFiles(FALSE);
  }

  void SetUp() override {
    if (!Named() && !HoldsUnnamedFiles(folder_)) {
      GTEST_SKIP() << "the sandbox's file system has no unnamed files";
    }
  }

  bool Named() const { return GetParam(); }

  fs::path WriteOld(const std::string& content = "the old content, longer") const {
    return sandbox_.WriteFile(kTarget, content);
  }

  // The names in the target's folder, sorted.
  Names Listed() const {
    Names names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Writes `content` through the replacement's stream; true when fwrite took it whole.
  static bool WriteContent(ReplacementFile* replacement, const std::string& content) {
    return platform::fwrite(content.data(), 1, content.size(), ReplacementStream(replacement)) ==
           content.size();
  }

  fixtures::SandboxPrefix sandbox_;
  fs::path folder_;
};

TEST_P(Replacement, CommitPutsTheWholeContentInTheTargetsPlace) {
  const std::string content = system_tests::Bytes("new\0content") + std::string(600000, 'n');
  struct Case {
    const char* name;
    bool oldTarget;
  } const cases[] = {{"over an old target", true}, {"where there is none", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(sandbox_.Native(kTarget));
    if (c.oldTarget) WriteOld();
    ReplacementFile* const replacement = CreateReplacementFile(kTarget, kTemporary);
    ASSERT_NE(replacement, nullptr) << std::strerror(errno);
    ASSERT_TRUE(WriteContent(replacement, content));
    EXPECT_EQ(CommitReplacementFile(replacement), CommitResult::Committed);
    EXPECT_EQ(ReadWhole(sandbox_.Native(kTarget)), content);
    EXPECT_EQ(Listed(), Names{"target.txt"});
  }
}

// The new file may be read and written as any file the program creates.
TEST_P(Replacement, ReplacedTargetHasTheModeOfANewFile) {
  std::fclose(std::fopen((folder_ / "reference").c_str(), "wb"));
  struct stat reference {};
  ASSERT_EQ(stat((folder_ / "reference").c_str(), &reference), 0);
  WriteOld();
  fs::permissions(sandbox_.Native(kTarget), fs::perms::owner_read | fs::perms::owner_write);
  ReplacementFile* const replacement = CreateReplacementFile(kTarget, kTemporary);
  ASSERT_NE(replacement, nullptr);
  ASSERT_EQ(CommitReplacementFile(replacement), CommitResult::Committed);
  struct stat replaced {};
  ASSERT_EQ(stat(sandbox_.Native(kTarget).c_str(), &replaced), 0);
  EXPECT_EQ(replaced.st_mode, reference.st_mode);
}

// Unnamed, nothing new shows in the folder until the commit; named, only the temporary.
TEST_P(Replacement, OnlyTheNamedWayShowsAFileBeforeTheCommit) {
  WriteOld();
  ReplacementFile* const replacement = CreateReplacementFile(kTarget, kTemporary);
  ASSERT_NE(replacement, nullptr);
  ASSERT_TRUE(WriteContent(replacement, "new"));
  EXPECT_EQ(Listed(), Named() ? (Names{"target.txt", kTemporaryName}) : Names{"target.txt"});
  EXPECT_EQ(CommitReplacementFile(replacement), CommitResult::Committed);
  EXPECT_EQ(Listed(), Names{"target.txt"});
}

TEST_P(Replacement, AbandonLeavesTheTargetAsItWas) {
  for (const bool oldTarget : {true, false}) {
    SCOPED_TRACE(oldTarget ? "over an old target" : "where there is none");
    fs::remove(sandbox_.Native(kTarget));
    if (oldTarget) WriteOld();
    ReplacementFile* const replacement = CreateReplacementFile(kTarget, kTemporary);
    ASSERT_NE(replacement, nullptr);
    ASSERT_TRUE(WriteContent(replacement, std::string(300000, 'n')));
    AbandonReplacementFile(replacement);
    EXPECT_EQ(Listed(), oldTarget ? Names{"target.txt"} : Names{});
    if (oldTarget) {
      EXPECT_EQ(ReadWhole(sandbox_.Native(kTarget)), "the old content, longer");
    }
  }
}

// Each step failing once, through the fault seam: the old target stays, nothing else is
// left in the folder, no descriptor stays open, and the caller is told why. A stream
// whose write failed is never committed.
TEST_P(Replacement, EachFailingStepLeavesTheTargetAndNothingElse) {
  struct Case {
    const char* name;
    Operation operation;
    int error;
    bool created;
    CommitResult result;
  } const cases[] = {
      {"creation", Operation::FileOpen, EACCES, false, CommitResult::CloseFailed},
      {"write", Operation::Write, ENOSPC, true, CommitResult::CloseFailed},
      {"close", Operation::Close, EIO, true, CommitResult::CloseFailed},
      {"rename", Operation::Rename, static_cast<int>(ERROR_DISK_FULL), true,
       CommitResult::RenameFailed},
  };
  WriteOld();
  const int descriptorsBefore = OpenDescriptors();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    faults::Arm(c.operation, 1, c.error);
    errno = 0;
    ReplacementFile* const replacement = CreateReplacementFile(kTarget, kTemporary);
    if (!c.created) {
      EXPECT_EQ(replacement, nullptr);
      EXPECT_EQ(errno, c.error);
    } else {
      ASSERT_NE(replacement, nullptr);
      EXPECT_EQ(WriteContent(replacement, "new"), c.operation != Operation::Write);
      errno = 0;
      SetLastError(ERROR_SUCCESS);
      EXPECT_EQ(CommitReplacementFile(replacement), c.result);
      if (c.result == CommitResult::RenameFailed) {
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.error));
      } else {
        EXPECT_EQ(errno, c.operation == Operation::Write ? EIO : c.error);
      }
    }
    EXPECT_EQ(faults::Injected(), 1);
    faults::Reset();
    EXPECT_EQ(ReadWhole(sandbox_.Native(kTarget)), "the old content, longer");
    EXPECT_EQ(Listed(), Names{"target.txt"});
    EXPECT_EQ(OpenDescriptors(), descriptorsBefore);
  }
}

// The commit fails as MoveFileExA would, and the file it had named is gone.
TEST_P(Replacement, TargetThatCannotBeReplacedIsLeftAlone) {
  struct Case {
    const char* name;
    bool folder;
  } const cases[] = {{"read-only file", false}, {"folder", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(sandbox_.Native(kTarget));
    if (c.folder) {
      sandbox_.MakeFolder(kTarget);
    } else {
      fs::permissions(WriteOld(), fs::perms::owner_read);
    }
    ReplacementFile* const replacement = CreateReplacementFile(kTarget, kTemporary);
    ASSERT_NE(replacement, nullptr);
    ASSERT_TRUE(WriteContent(replacement, "new"));
    EXPECT_EQ(CommitReplacementFile(replacement), CommitResult::RenameFailed);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Listed(), Names{"target.txt"});
    EXPECT_EQ(fs::is_directory(sandbox_.Native(kTarget)), c.folder);
  }
}

// A file at the temporary name is one a killed process left: it is replaced, and never
// written through when it is a link. A folder there is no such file and stays.
TEST_P(Replacement, WhatStandsAtTheTemporaryName) {
  WriteOld();
  const fs::path outside = sandbox_.WriteFile("C:\\Outside\\kept.txt", "kept");
  struct Case {
    const char* name;
    bool link;
  } const cases[] = {{"a file left behind", false}, {"a link", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.link) {
      fs::create_symlink(outside, folder_ / kTemporaryName);
    } else {
      sandbox_.WriteFile(kTemporary, "half-written");
    }
    ReplacementFile* const replacement = CreateReplacementFile(kTarget, kTemporary);
    ASSERT_NE(replacement, nullptr);
    ASSERT_TRUE(WriteContent(replacement, c.name));
    EXPECT_EQ(CommitReplacementFile(replacement), CommitResult::Committed);
    EXPECT_EQ(ReadWhole(sandbox_.Native(kTarget)), c.name);
    EXPECT_EQ(Listed(), Names{"target.txt"});
  }
  EXPECT_EQ(ReadWhole(outside), "kept");

  sandbox_.MakeFolder(kTemporary);
  errno = 0;
  EXPECT_EQ(CreateReplacementFile(kTarget, kTemporary), nullptr);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(Listed(), (Names{"target.txt", kTemporaryName}));
  EXPECT_TRUE(fs::is_directory(folder_ / kTemporaryName));
}

TEST_P(Replacement, MissingFolderIsTold) {
  WriteOld();
  struct Case {
    const char* target;
    const char* temporary;
  } const cases[] = {
      {"C:\\Nowhere\\f.txt", "C:\\Nowhere\\f.txt.tci~"},
      {"C:\\Dir\\target.txt\\f.txt", "C:\\Dir\\target.txt\\f.txt.tci~"},
      {"Q:\\f.txt", "Q:\\f.txt.tci~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    errno = 0;
    EXPECT_EQ(CreateReplacementFile(c.target, c.temporary), nullptr);
    EXPECT_EQ(errno, ENOENT);
  }
  EXPECT_EQ(Listed(), Names{"target.txt"});
}

INSTANTIATE_TEST_SUITE_P(Ways, Replacement, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& way) {
                           return way.param ? "Named" : "Unnamed";
                         });

}  // namespace
