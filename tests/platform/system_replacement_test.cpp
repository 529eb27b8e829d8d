// Replacement files: the target replaced whole at the commit or left as it was, and no
// file of the replacement left in the folder, whichever step fails. Every case runs both
// ways: unnamed (where the file system has unnamed files) and named from the creation on
// (forced, as on a file system without them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/common/copy_tally.h"
#include "platform/common/faults.h"
#include "platform/common/testing.h"
#include "platform/system.h"
#include "tests/fixtures/left_replacement.h"
#include "tests/fixtures/sandbox_prefix.h"
#include "tests/platform/system_replacement_fixture.h"

namespace {
namespace fs = std::filesystem;
using namespace platform;
using faults::Operation;
using fixtures::ReadWhole;
using Names = std::vector<std::string>;
using system_tests::kTarget;
using system_tests::Replacement;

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
    ReplacementFile* const replacement = CreateReplacementFile(kTarget, nullptr);
    ASSERT_NE(replacement, nullptr) << std::strerror(errno);
    ASSERT_TRUE(WriteContent(replacement, content));
    EXPECT_EQ(CommitReplacementFile(replacement), CommitResult::Committed);
    EXPECT_EQ(ReadWhole(sandbox_.Native(kTarget)), content);
    EXPECT_EQ(Listed(), Names{"target.txt"});
  }
}

// Unnamed, nothing new shows in the folder until the commit; named, only the replacement,
// under a name of its own.
TEST_P(Replacement, OnlyTheNamedWayShowsAFileBeforeTheCommit) {
  WriteOld();
  ReplacementFile* const replacement = CreateReplacementFile(kTarget, nullptr);
  ASSERT_NE(replacement, nullptr);
  ASSERT_TRUE(WriteContent(replacement, "new"));
  const Names during = Listed();
  if (Named()) {
    ASSERT_EQ(during.size(), 2u) << testing::PrintToString(during);
    EXPECT_TRUE(IsReplacementName(during[0])) << during[0];
    EXPECT_EQ(during[1], "target.txt");
  } else {
    EXPECT_EQ(during, Names{"target.txt"});
  }
  EXPECT_EQ(CommitReplacementFile(replacement), CommitResult::Committed);
  EXPECT_EQ(Listed(), Names{"target.txt"});
}

TEST_P(Replacement, AbandonLeavesTheTargetAsItWas) {
  for (const bool oldTarget : {true, false}) {
    SCOPED_TRACE(oldTarget ? "over an old target" : "where there is none");
    fs::remove(sandbox_.Native(kTarget));
    if (oldTarget) WriteOld();
    ReplacementFile* const replacement = CreateReplacementFile(kTarget, nullptr);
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
  const int descriptorsBefore = system_tests::OpenHandles();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    faults::Arm(c.operation, 1, c.error);
    errno = 0;
    ReplacementFile* const replacement = CreateReplacementFile(kTarget, nullptr);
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
    EXPECT_EQ(system_tests::OpenHandles(), descriptorsBefore);
  }
}

// The commit fails as MoveFileExA would, and the file it had named is gone; what stands
// in the way may have come after the replacement was made. A folder there from the start
// is refused at once.
TEST_P(Replacement, TargetThatCannotBeReplacedIsLeftAlone) {
  struct Case {
    const char* name;
    bool folder;
  } const cases[] = {{"read-only file", false}, {"folder", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The read-only target of the case before goes too: Windows removes no read-only file.
    std::error_code ignored;
    fs::permissions(sandbox_.Native(kTarget), fs::perms::owner_write, fs::perm_options::add,
                    ignored);
    fs::remove_all(sandbox_.Native(kTarget));
    ReplacementFile* const replacement = CreateReplacementFile(kTarget, nullptr);
    ASSERT_NE(replacement, nullptr);
    ASSERT_TRUE(WriteContent(replacement, "new"));
    if (c.folder) {
      sandbox_.MakeFolder(kTarget);
    } else {
      fs::permissions(WriteOld(), fs::perms::owner_read);
    }
    EXPECT_EQ(CommitReplacementFile(replacement), CommitResult::RenameFailed);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Listed(), Names{"target.txt"});
    EXPECT_EQ(fs::is_directory(sandbox_.Native(kTarget)), c.folder);
  }
  errno = 0;
  EXPECT_EQ(CreateReplacementFile(kTarget, nullptr), nullptr);
  EXPECT_EQ(errno, EACCES);
}

// Whatever stands in the folder beside the target is neither replaced nor removed, nor
// written through: files and a folder named like replacement files, and a link named so
// that leads out of the folder.
TEST_P(Replacement, NothingBesideTheTargetIsTouched) {
  WriteOld();
  const fs::path outside = sandbox_.WriteFile("C:\\Outside\\kept.txt", "kept");
  const std::string prefix = kReplacementNamePrefix;
  const Names usersFiles = {"target.txt.tci~", prefix, prefix + "000000", prefix + "zzzzzz"};
  for (const std::string& name : usersFiles) {
    sandbox_.WriteFile(std::string("C:\\Dir\\") + name, "the user's " + name);
  }
  sandbox_.MakeFolder("C:\\Dir\\" + prefix + "folder");
  // Only Linux makes links; elsewhere the rest of the case stands.
  const bool withLink = fixtures::PosixEntriesCanBeMade();
  if (withLink) fs::create_symlink(outside, folder_ / (prefix + "link"));
  const Names before = Listed();
  for (const bool commit : {true, false}) {
    SCOPED_TRACE(commit ? "committed" : "abandoned");
    ReplacementFile* const replacement = CreateReplacementFile(kTarget, nullptr);
    ASSERT_NE(replacement, nullptr);
    ASSERT_TRUE(WriteContent(replacement, "new"));
    if (commit) {
      EXPECT_EQ(CommitReplacementFile(replacement), CommitResult::Committed);
    } else {
      AbandonReplacementFile(replacement);
    }
    EXPECT_EQ(Listed(), before);
    for (const std::string& name : usersFiles) {
      EXPECT_EQ(ReadWhole(folder_ / name), "the user's " + name);
    }
    EXPECT_EQ(fs::is_symlink(folder_ / (prefix + "link")), withLink);
    EXPECT_EQ(ReadWhole(outside), "kept");
  }
  EXPECT_EQ(ReadWhole(sandbox_.Native(kTarget)), "new");
}

// A name is removed only while it is still the replacement's own: a file that took its
// place meanwhile is another's, and stays.
TEST_P(Replacement, AFileThatTookTheNameMeanwhileStays) {
  if (!Named()) GTEST_SKIP() << "an unnamed file bears no name before its commit";
  if (!fixtures::PosixEntriesCanBeMade()) {
    GTEST_SKIP() << "Windows puts no file in the place of one held open";
  }
  WriteOld();
  ReplacementFile* const replacement = CreateReplacementFile(kTarget, nullptr);
  ASSERT_NE(replacement, nullptr);
  const Names during = Listed();
  ASSERT_EQ(during.size(), 2u);
  const fs::path name = folder_ / during[0];
  const fs::path users = sandbox_.WriteFile("C:\\Users.txt", "the user's own");
  fs::rename(users, name);
  AbandonReplacementFile(replacement);
  EXPECT_EQ(ReadWhole(name), "the user's own");
  EXPECT_EQ(ReadWhole(sandbox_.Native(kTarget)), "the old content, longer");
}

// The name a replacement bears is short whatever the target's: a target whose name leaves
// no room below the file system's 255 bytes for anything added is replaced too.
TEST_P(Replacement, TargetWithALongNameIsReplaced) {
  const std::string name(252, 'n');
  const std::string target = "C:\\Dir\\" + name;
  ReplacementFile* const replacement = CreateReplacementFile(target.c_str(), nullptr);
  ASSERT_NE(replacement, nullptr) << std::strerror(errno);
  ASSERT_TRUE(WriteContent(replacement, "new"));
  EXPECT_EQ(CommitReplacementFile(replacement), CommitResult::Committed);
  EXPECT_EQ(ReadWhole(folder_ / name), "new");
}

TEST_P(Replacement, MissingFolderIsTold) {
  WriteOld();
  for (const char* target : {"C:\\Nowhere\\f.txt", "C:\\Dir\\target.txt\\f.txt", "Q:\\f.txt"}) {
    SCOPED_TRACE(target);
    errno = 0;
    EXPECT_EQ(CreateReplacementFile(target, nullptr), nullptr);
    EXPECT_EQ(errno, ENOENT);
  }
  EXPECT_EQ(Listed(), Names{"target.txt"});
}

// The copy's tally learns at each commit what the target held: nothing, other bytes (told
// apart by their content where the sizes agree, also beyond the first block), or the
// very bytes of the replacement.
TEST_P(Replacement, TheCommitTellsTheTallyWhatTheTargetHeld) {
  const std::string large = std::string(600000, 'b');
  std::string largeChangedAtTheEnd = large;
  largeChangedAtTheEnd.back() = 'c';
  struct Case {
    const char* name;
    bool oldTarget;
    std::string old;
    std::string content;
    std::string tallied;
  } const cases[] = {
      {"where there is none", false, "", "new content", "new 11"},
      {"over the same bytes", true, "same content", "same content", "same 12"},
      {"over other bytes of the same size", true, "same CONTENT", "same content", "replaced 12"},
      {"over a shorter file", true, "short", "longer content", "replaced 14"},
      {"over a longer file", true, "the old content, longer", "short", "replaced 5"},
      {"an empty file over an empty one", true, "", "", "same 0"},
      {"over the same large file", true, large, large, "same 600000"},
      {"over a large file that differs in its last byte", true, largeChangedAtTheEnd, large,
       "replaced 600000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(sandbox_.Native(kTarget));
    if (c.oldTarget) WriteOld(c.old);
    ReplacementFile* const replacement = CreateReplacementFile(kTarget, nullptr);
    ASSERT_NE(replacement, nullptr) << std::strerror(errno);
    EXPECT_EQ(TalliedCommit(replacement, c.content), c.tallied);
    EXPECT_EQ(ReadWhole(sandbox_.Native(kTarget)), c.content);
    EXPECT_EQ(Listed(), Names{"target.txt"});
  }
}

// What does not take the target's place is no file copied.
TEST_P(Replacement, AFailedCommitCountsNothing) {
  WriteOld("same content");
  const CopyTally before = CurrentCopyTally();
  for (const Operation failing : {Operation::Close, Operation::Rename}) {
    ReplacementFile* const replacement = CreateReplacementFile(kTarget, nullptr);
    ASSERT_NE(replacement, nullptr);
    ASSERT_TRUE(WriteContent(replacement, "same content"));
    faults::Arm(failing, 1, EIO);
    EXPECT_NE(CommitReplacementFile(replacement), CommitResult::Committed);
    faults::Reset();
  }
  const CopyTally& after = CurrentCopyTally();
  EXPECT_EQ(after.filesNew + after.filesReplaced + after.filesSame,
            before.filesNew + before.filesReplaced + before.filesSame);
  EXPECT_EQ(after.bytesCopied, before.bytesCopied);
}

INSTANTIATE_TEST_SUITE_P(Ways, Replacement, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& way) {
                           return way.param ? "Named" : "Unnamed";
                         });

// Of what stands in a folder, only the files a killed run's replacements left are removed,
// and each is said: a name of the generator's making on anything but a plain file of one
// link, a name merely like one, or one in a sub-folder, stays.
TEST(LeftReplacements, OnlyWhatAKilledRunLeftIsRemovedAndSaid) {
  fixtures::SandboxPrefix sandbox;
  const fs::path folder = sandbox.MakeFolder("C:\\Dir");
  const std::string left = fixtures::LeaveReplacementFile(sandbox, "C:\\Dir", "part of a");
  ASSERT_FALSE(left.empty());
  const auto generated = [&sandbox] {
    const std::string name = fixtures::LeaveReplacementFile(sandbox, "C:\\Scratch", "");
    fs::remove(sandbox.Native("C:\\Scratch\\" + name));
    return name;
  };
  std::string otherCheck = left;
  otherCheck.back() = otherCheck.back() == 'a' ? 'b' : 'a';
  std::string upper = left;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string prefix = kReplacementNamePrefix;
  for (const std::string& name : {std::string("g.txt.tci~"), prefix, prefix + "000000",
                                  prefix + "abc123zzzzz", otherCheck, upper}) {
    sandbox.WriteFile("C:\\Dir\\" + name, "the user's");
  }
  fs::create_directory(folder / generated());
  sandbox.WriteFile("C:\\Dir\\Sub\\" + generated(), "below");
  if (fixtures::PosixEntriesCanBeMade()) {
    fs::create_symlink(sandbox.WriteFile("C:\\Outside\\kept.txt", "kept"), folder / generated());
    const fs::path linked = sandbox.WriteFile("C:\\Dir\\" + generated(), "two names");
    fs::create_hard_link(linked, sandbox.Native("C:\\Outside\\second name"));
  }
  std::vector<std::string> expected;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename() != left) expected.push_back(entry.path().filename().string());
  }
  std::sort(expected.begin(), expected.end());

  testing::internal::CaptureStderr();
  EXPECT_EQ(RemoveLeftReplacementFiles("C:\\Dir"), 1);
  const std::string said = testing::internal::GetCapturedStderr();

  std::vector<std::string> listed;
  for (const auto& entry : fs::directory_iterator(folder)) {
    listed.push_back(entry.path().filename().string());
  }
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, expected);
  EXPECT_NE(said.find("removed C:\\Dir\\" + left + ", which an interrupted run left"),
            std::string::npos)
      << said;
  EXPECT_EQ(RemoveLeftReplacementFiles("C:\\Dir"), 0);
}

}  // namespace
