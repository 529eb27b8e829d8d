// The trees a run reads and writes, where a folder of either is a link: nothing is read or
// created through it, while real folders and a linked file of the payload are read as
// ever. Each case runs as the kernel has it, and again where openat2 is not to be had (an
// older kernel, or a sandbox that filters the call), in a child whose filter answers it
// with ENOSYS.
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/system.h"
#include "tests/fixtures/sandbox_prefix.h"

namespace {
namespace fs = std::filesystem;
using namespace platform;

// Makes every openat2 of this process fail with ENOSYS from now on, as an older kernel
// would; false where no filter can be installed.
bool WithoutOpenat2() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

class HeldTrees : public ::testing::TestWithParam<bool> {
 protected:
  HeldTrees() {
    sandbox_.WriteFile("C:\\Media\\rp\\real\\f.txt", "payload");
    sandbox_.WriteFile("C:\\Secrets\\shadow", "the secret");
    sandbox_.WriteFile("C:\\Secrets\\inner\\shadow", "the secret");
    sandbox_.WriteFile("C:\\Outside\\kept.txt", "kept");
    fs::create_directory_symlink(sandbox_.Native("C:\\Secrets"),
                                 sandbox_.Native("C:\\Media\\rp\\linked"));
    fs::create_symlink(sandbox_.Native("C:\\Outside\\kept.txt"),
                       sandbox_.Native("C:\\Media\\rp\\real\\file link.txt"));
    sandbox_.MakeFolder("C:\\Host\\rp");
    fs::create_directory_symlink(sandbox_.Native("C:\\Outside"),
                                 sandbox_.Native("C:\\Host\\rp\\linked"));
  }

  // Runs `check` in a child that holds the trees, without openat2 when the parameter
  // says so; the failures it counts, or -1 where the child could not run the case.
  int InChild(int (*check)()) const {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
      if (GetParam() && !WithoutOpenat2()) _exit(100);
      HoldSourceTree("C:\\Media");
      LockInstallationFolder("C:\\Host");
      _exit(check());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

  fixtures::SandboxPrefix sandbox_;
};

// 1 when `failed`, after saying what on stderr, which the test's output shows.
int Count(bool failed, const char* what) {
  if (failed) std::fprintf(stderr, "%s (errno %d: %s)\n", what, errno, std::strerror(errno));
  return failed ? 1 : 0;
}

// What the payload gives: its real folders and a linked file are read, a linked folder and
// what lies below it are neither listed nor read.
int ReadPayload() {
  int failures = 0;
  char block[64] = {};
  for (const char* path : {"C:\\Media\\rp\\real\\f.txt", "C:\\Media\\rp\\real\\file link.txt"}) {
    std::FILE* const in = platform::fopen(path, "rb");
    failures += Count(in == nullptr, path);
    if (in != nullptr) {
      failures += Count(platform::fread(block, 1, sizeof block, in) == 0, "nothing read");
      platform::fclose(in);
    }
  }
  for (const char* path :
       {"C:\\Media\\rp\\linked\\shadow", "C:\\Media\\rp\\linked\\inner\\shadow"}) {
    errno = 0;
    std::FILE* const in = platform::fopen(path, "rb");
    failures += Count(in != nullptr || errno != ELOOP, path);
    if (in != nullptr) platform::fclose(in);
  }
  WIN32_FIND_DATAA data{};
  const HANDLE search = FindFirstFileA("C:\\Media\\rp\\linked\\*.*", &data);
  failures += Count(search != INVALID_HANDLE_VALUE, "the linked folder was listed");
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
  return failures;
}

// What the destination takes: files and folders in its real folders, nothing through a
// linked folder, at its top or below.
int WriteDestination() {
  int failures = 0;
  ReplacementFile* const made = CreateReplacementFile("C:\\Host\\rp\\f.txt", nullptr);
  failures += Count(made == nullptr, "no replacement in a real folder");
  if (made != nullptr) {
    failures += Count(CommitReplacementFile(made) != CommitResult::Committed, "not committed");
  }
  failures += Count(_mkdir("C:\\Host\\rp\\sub") != 0, "no folder made in a real folder");
  for (const char* target : {"C:\\Host\\rp\\linked\\f.txt", "C:\\Host\\rp\\linked\\inner\\f.txt"}) {
    errno = 0;
    ReplacementFile* const through = CreateReplacementFile(target, nullptr);
    failures += Count(through != nullptr || errno == 0, target);
    if (through != nullptr) AbandonReplacementFile(through);
  }
  failures += Count(_mkdir("C:\\Host\\rp\\linked\\sub") == 0, "a folder made through the link");
  return failures;
}

TEST_P(HeldTrees, APayloadFolderThatIsALinkIsNeverRead) {
  const int failures = InChild(ReadPayload);
  if (failures == 100) GTEST_SKIP() << "no seccomp filter can be installed here";
  EXPECT_EQ(failures, 0);
}

TEST_P(HeldTrees, ADestinationFolderThatIsALinkIsNeverWrittenIn) {
  const int failures = InChild(WriteDestination);
  if (failures == 100) GTEST_SKIP() << "no seccomp filter can be installed here";
  EXPECT_EQ(failures, 0);
  EXPECT_TRUE(fs::exists(sandbox_.Native("C:\\Host\\rp\\f.txt")));
  EXPECT_TRUE(fs::is_directory(sandbox_.Native("C:\\Host\\rp\\sub")));
  EXPECT_EQ(std::distance(fs::directory_iterator(sandbox_.Native("C:\\Outside")), {}), 1);
  EXPECT_EQ(fixtures::ReadWhole(sandbox_.Native("C:\\Outside\\kept.txt")), "kept");
}

INSTANTIATE_TEST_SUITE_P(Kernels, HeldTrees, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& kernel) {
                           return kernel.param ? std::string("WithoutOpenat2")
                                               : std::string("WithOpenat2");
                         });

}  // namespace
