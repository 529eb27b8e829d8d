// Replacement files: the target replaced whole at the commit or left as it was, and no
// file of the replacement left in the folder, whichever step fails. Every case runs both
// ways: unnamed (where the file system has unnamed files) and named from the creation on
// (forced, as on a file system without them).
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/common/faults.h"
#include "platform/common/testing.h"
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
    ReplacementFile* const replacement = CreateReplacementFile(kTarget, nullptr);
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
  ReplacementFile* const replacement = CreateReplacementFile(kTarget, nullptr);
  ASSERT_NE(replacement, nullptr);
  ASSERT_EQ(CommitReplacementFile(replacement), CommitResult::Committed);
  struct stat replaced {};
  ASSERT_EQ(stat(sandbox_.Native(kTarget).c_str(), &replaced), 0);
  EXPECT_EQ(replaced.st_mode, reference.st_mode);
}

// Permission bits come from the source, never wider and never with the set-id or sticky
// bits; the owner may always write the copy, so that it is never read-only. The umask
// narrows them as it does for any new file.
TEST_P(Replacement, PermissionBitsComeFromTheSource) {
  struct Case {
    const char* name;
    mode_t source;
    mode_t umask;
    mode_t replaced;
  } const cases[] = {
      {"private", 0600, 0, 0600},       {"group may read", 0640, 0, 0640},
      {"script", 0755, 0, 0755},        {"set-user-id", 04755, 0, 0755},
      {"set-group-id", 02750, 0, 0750}, {"sticky", 01777, 0, 0777},
      {"read-only", 0444, 0, 0644},     {"narrowed by the umask", 0777, 027, 0750},
  };
  const fs::path source = sandbox_.WriteFile("C:\\Source\\f", "source");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(chmod(source.c_str(), c.source), 0);
    std::FILE* const in = platform::fopen("C:\\Source\\f", "rb");
    ASSERT_NE(in, nullptr);
    const mode_t kept = umask(c.umask);
    ReplacementFile* const replacement = CreateReplacementFile(kTarget, in);
    umask(kept);
    platform::fclose(in);
    ASSERT_NE(replacement, nullptr);
    ASSERT_EQ(CommitReplacementFile(replacement), CommitResult::Committed);
    struct stat replaced {};
    ASSERT_EQ(lstat(sandbox_.Native(kTarget).c_str(), &replaced), 0);
    EXPECT_EQ(replaced.st_mode & 07777, c.replaced) << std::oct << (replaced.st_mode & 07777);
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
    EXPECT_EQ(during[0].rfind(kReplacementNamePrefix, 0), 0u) << during[0];
    EXPECT_LT(during[0].size(), sizeof kReplacementNamePrefix + 8);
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
  const int descriptorsBefore = OpenDescriptors();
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
    EXPECT_EQ(OpenDescriptors(), descriptorsBefore);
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
  fs::create_symlink(outside, folder_ / (prefix + "link"));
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
    EXPECT_TRUE(fs::is_symlink(folder_ / (prefix + "link")));
    EXPECT_EQ(ReadWhole(outside), "kept");
  }
  EXPECT_EQ(ReadWhole(sandbox_.Native(kTarget)), "new");
}

// A name is removed only while it is still the replacement's own: a file that took its
// place meanwhile is another's, and stays.
TEST_P(Replacement, AFileThatTookTheNameMeanwhileStays) {
  if (!Named()) GTEST_SKIP() << "an unnamed file bears no name before its commit";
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

// A target that is a link is replaced by the file: what it leads to stays as it was, even
// a file nobody may write, and so does a link that leads nowhere.
TEST_P(Replacement, TargetThatIsALinkIsReplacedNeverWrittenThrough) {
  const fs::path outside = sandbox_.WriteFile("C:\\Outside\\kept.txt", "kept");
  const fs::path locked = sandbox_.WriteFile("C:\\Outside\\locked.txt", "locked");
  fs::permissions(locked, fs::perms::owner_read);
  struct Case {
    const char* name;
    fs::path leadsTo;
  } const cases[] = {{"to a file", outside},
                     {"to a read-only file", locked},
                     {"to nothing", sandbox_.Native("C:\\Outside\\missing.txt")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(sandbox_.Native(kTarget));
    fs::create_symlink(c.leadsTo, sandbox_.Native(kTarget));
    ReplacementFile* const replacement = CreateReplacementFile(kTarget, nullptr);
    ASSERT_NE(replacement, nullptr);
    ASSERT_TRUE(WriteContent(replacement, c.name));
    EXPECT_EQ(CommitReplacementFile(replacement), CommitResult::Committed);
    EXPECT_FALSE(fs::is_symlink(sandbox_.Native(kTarget)));
    EXPECT_EQ(ReadWhole(sandbox_.Native(kTarget)), c.name);
    EXPECT_EQ(Listed(), Names{"target.txt"});
  }
  EXPECT_EQ(ReadWhole(outside), "kept");
  EXPECT_EQ(ReadWhole(locked), "locked");
  EXPECT_FALSE(fs::exists(sandbox_.Native("C:\\Outside\\missing.txt")));
}

// A folder that is a link is not entered: nothing is created where it leads.
TEST_P(Replacement, FolderThatIsALinkIsNotEntered) {
  const fs::path outside = sandbox_.MakeFolder("C:\\Outside");
  fs::create_directory_symlink(outside, folder_ / "Linked");
  errno = 0;
  EXPECT_EQ(CreateReplacementFile("C:\\Dir\\Linked\\f.txt", nullptr), nullptr);
  EXPECT_NE(errno, 0);
  EXPECT_TRUE(fs::is_empty(outside));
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

// A chroot or a fresh container may have no /proc mounted: the target is replaced all the
// same. The case runs in a child of its own mount namespace, from which /proc is taken.
TEST_P(Replacement, WithoutProcTheTargetIsStillReplaced) {
  WriteOld();
  constexpr int kCannotTakeProc = 77;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        umount2("/proc", MNT_DETACH) != 0) {
      _exit(kCannotTakeProc);
    }
    ReplacementFile* const replacement = CreateReplacementFile(kTarget, nullptr);
    const bool replaced = replacement != nullptr && WriteContent(replacement, "new") &&
                          CommitReplacementFile(replacement) == CommitResult::Committed;
    _exit(replaced ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kCannotTakeProc) {
    GTEST_SKIP() << "no mount namespace of its own can be made here (it takes root)";
  }
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadWhole(sandbox_.Native(kTarget)), "new");
  EXPECT_EQ(Listed(), Names{"target.txt"});
}

INSTANTIATE_TEST_SUITE_P(Ways, Replacement, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& way) {
                           return way.param ? "Named" : "Unnamed";
                         });

}  // namespace
