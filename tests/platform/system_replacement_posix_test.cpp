// Replacement files where only Linux has what is tried: permission bits and the umask,
// links in the target's place or folder, and a system without /proc.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/system.h"
#include "tests/fixtures/sandbox_prefix.h"
#include "tests/platform/system_replacement_fixture.h"

namespace {
namespace fs = std::filesystem;
using namespace platform;
using fixtures::ReadWhole;
using Names = std::vector<std::string>;
using system_tests::kTarget;
using system_tests::Replacement;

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

// A link at the target is replaced by the file, so the target changed whatever the link
// led to: even to the very bytes, which the tally does not read through the link.
TEST_P(Replacement, ALinkAtTheTargetCountsAsReplaced) {
  const fs::path same = sandbox_.WriteFile("C:\\Outside\\same.txt", "the new bytes");
  fs::create_symlink(same, sandbox_.Native(kTarget));
  ReplacementFile* const replacement = CreateReplacementFile(kTarget, nullptr);
  ASSERT_NE(replacement, nullptr);
  EXPECT_EQ(TalliedCommit(replacement, "the new bytes"), "replaced 13");
  EXPECT_FALSE(fs::is_symlink(sandbox_.Native(kTarget)));
}

// A FIFO at the target is replaced without being opened, which would wait for a writer.
TEST_P(Replacement, AFifoAtTheTargetIsReplacedUnreadAndCountsAsReplaced) {
  ASSERT_EQ(mkfifo(sandbox_.Native(kTarget).c_str(), 0644), 0);
  ReplacementFile* const replacement = CreateReplacementFile(kTarget, nullptr);
  ASSERT_NE(replacement, nullptr);
  EXPECT_EQ(TalliedCommit(replacement, "file"), "replaced 4");
  EXPECT_TRUE(fs::is_regular_file(sandbox_.Native(kTarget)));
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

// A target that was missing when the replacement was made, and that another has put there
// before the commit, is replaced as any target would be: a file, and a link, which is
// replaced itself, what it leads to left as it was.
TEST_P(Replacement, WhatCameAtAMissingTargetMeanwhileIsReplaced) {
  const fs::path outside = sandbox_.WriteFile("C:\\Outside\\kept.txt", "kept");
  struct Case {
    const char* name;
    void (*put)(const fs::path& target, const fs::path& outside);
  } const cases[] = {
      {"a file",
       [](const fs::path& target, const fs::path&) { std::ofstream(target) << "theirs"; }},
      {"a link to a file",
       [](const fs::path& target, const fs::path& to) { fs::create_symlink(to, target); }},
      {"a link that leads nowhere",
       [](const fs::path& target, const fs::path& to) {
         fs::create_symlink(to.parent_path() / "missing.txt", target);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(sandbox_.Native(kTarget));
    ReplacementFile* const replacement = CreateReplacementFile(kTarget, nullptr);
    ASSERT_NE(replacement, nullptr);
    ASSERT_TRUE(WriteContent(replacement, "new"));
    c.put(sandbox_.Native(kTarget), outside);
    EXPECT_EQ(CommitReplacementFile(replacement), CommitResult::Committed);
    EXPECT_FALSE(fs::is_symlink(sandbox_.Native(kTarget)));
    EXPECT_EQ(ReadWhole(sandbox_.Native(kTarget)), "new");
    EXPECT_EQ(Listed(), Names{"target.txt"});
  }
  EXPECT_EQ(ReadWhole(outside), "kept");
  EXPECT_FALSE(fs::exists(outside.parent_path() / "missing.txt"));
}

// The target's folder swapped for a link between the replacement's making and its commit
// leads nothing where the link goes: the file takes its place in the folder it was made
// in, which was moved aside, or nowhere.
TEST_P(Replacement, FolderSwappedForALinkBeforeTheCommitLeadsNothingOutside) {
  const fs::path outside = sandbox_.MakeFolder("C:\\Outside");
  const fs::path sub = sandbox_.MakeFolder("C:\\Dir\\Sub");
  for (const bool oldTarget : {false, true}) {
    SCOPED_TRACE(oldTarget ? "over an old target" : "where there is none");
    fs::remove_all(sub);
    fs::remove_all(folder_ / "Moved");
    fs::create_directory(sub);
    if (oldTarget) std::ofstream(sub / "f.txt") << "old";
    ReplacementFile* const replacement = CreateReplacementFile("C:\\Dir\\Sub\\f.txt", nullptr);
    ASSERT_NE(replacement, nullptr);
    ASSERT_TRUE(WriteContent(replacement, "new"));
    fs::rename(sub, folder_ / "Moved");
    fs::create_directory_symlink(outside, sub);
    CommitReplacementFile(replacement);
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_EQ(ReadWhole(folder_ / "Moved" / "f.txt"), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "Moved"), {}), 1);
  }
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

}  // namespace
