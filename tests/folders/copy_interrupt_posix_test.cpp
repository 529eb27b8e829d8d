// A copy ended by a signal: the old target stays whole and nothing is left beside it. An
// unnamed replacement leaves nothing whatever ends the process, SIGKILL included; a named
// one (forced here, as on a file system without unnamed files) is removed by the
// interrupts a process can catch. The child process is held in the middle of the copy,
// the first block written into the replacement, by the busy hook that runs before each
// read and write; it says so through a pipe, and the test then sends the signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "folders/copy_file.h"
#include "platform/common/testing.h"
#include "platform/system.h"
#include "tests/folders/copy_fixture.h"

namespace {

namespace fs = std::filesystem;
using copy_testing::CopyTest;
using copy_testing::RandomBytes;

// A file descriptor closed when the object ends.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  void Reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// A child process that runs `copy` and ends with its result. Its lifeline is a pipe
// whose writing end only the child holds: it reads as ended the moment the child ends,
// so the test never waits for a child that is gone. A child still running when the
// object ends is killed.
class Child {
 public:
  explicit Child(int (*copy)()) {
    int lifeline[2];
    EXPECT_EQ(pipe(lifeline), 0);
    pid_ = fork();
    if (pid_ == 0) {
      close(lifeline[0]);
      _exit(copy());
    }
    close(lifeline[1]);
    lifeline_.Reset(lifeline[0]);
  }
  ~Child() {
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      Wait();
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t Pid() const { return pid_; }

  // Waits until `fd` is ready for `events`; false when the child ended first.
  bool WaitFor(int fd, short events) const {
    pollfd watched[] = {{fd, events, 0}, {lifeline_.Get(), POLLIN, 0}};
    while (poll(watched, 2, -1) < 0) {
      if (errno != EINTR) return false;
    }
    return (watched[0].revents & events) != 0;
  }

  int Wait() {
    int status = 0;
    EXPECT_EQ(waitpid(pid_, &status, 0), pid_);
    waited_ = true;
    return status;
  }

 private:
  pid_t pid_ = -1;
  bool waited_ = false;
  Descriptor lifeline_;
};

constexpr int kCopied = 10;
constexpr int kNotCopied = 11;

int CopyBigFile() {
  return CopyOneFile("C:\\src\\big.bin", "C:\\dst\\big.bin") == 1 ? kCopied : kNotCopied;
}

// The pipe through which a held child says that it is held; set before each fork.
int heldWriter = -1;

// The busy hook's third call comes before the second read: the first block has been
// written. The child says so and waits there until a signal ends it.
void HoldAfterTheFirstBlock() {
  static int calls = 0;
  if (++calls < 3) return;
  const char held = 1;
  if (write(heldWriter, &held, 1) != 1) _exit(kNotCopied);
  for (;;) pause();
}

int CopyHeldInTheMiddle() {
  platform::SetBusyHook(HoldAfterTheFirstBlock);
  return CopyBigFile();
}

// Replacement files named from their creation on, or not, for the lifetime of the object
// and in every child forked meanwhile.
class NamedReplacements {
 public:
  explicit NamedReplacements(bool named) { platform::ForceNamedReplacementFiles(named); }
  ~NamedReplacements() { platform::ForceNamedReplacementFiles(platform::FALSE); }
  NamedReplacements(const NamedReplacements&) = delete;
  NamedReplacements& operator=(const NamedReplacements&) = delete;
};

class CopyInterruptTest : public CopyTest {
 protected:
  CopyInterruptTest() { Write("C:\\dst\\big.bin", old_); }

  // The names in the target folder, sorted.
  std::vector<std::string> TargetFolderNames() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(box_.Native("C:\\dst"))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  const std::string old_ = "the old content, whole";
};

TEST_F(CopyInterruptTest, EndedCopyLeavesTheOldFileAndNothingElse) {
  Write("C:\\src\\big.bin", RandomBytes(2 * kCopyBlockBytes + 1, 5));
  const std::vector<std::string> oldOnly = {"big.bin"};

  struct Case {
    bool named;
    int signal;
  } const cases[] = {
      {false, SIGKILL}, {false, SIGTERM}, {false, SIGINT}, {false, SIGHUP},
      {true, SIGTERM},  {true, SIGINT},   {true, SIGHUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.named ? "named, " : "unnamed, ") << strsignal(c.signal));
    const NamedReplacements named(c.named);
    int held[2];
    ASSERT_EQ(pipe(held), 0);
    const Descriptor heldReader(held[0]);
    const Descriptor heldWriterKept(held[1]);
    heldWriter = held[1];

    Child child(CopyHeldInTheMiddle);
    ASSERT_TRUE(child.WaitFor(heldReader.Get(), POLLIN)) << "the copy ended early";
    const std::vector<std::string> during = TargetFolderNames();
    if (c.named) {
      ASSERT_EQ(during.size(), 2u) << testing::PrintToString(during);
      EXPECT_TRUE(copy_testing::IsReplacementName(during[0])) << during[0];
      EXPECT_EQ(during[1], "big.bin");
    } else {
      EXPECT_EQ(during, oldOnly);
    }
    ASSERT_EQ(kill(child.Pid(), c.signal), 0);
    const int status = child.Wait();

    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), c.signal);
    EXPECT_EQ(Read("C:\\dst\\big.bin"), old_);
    EXPECT_EQ(TargetFolderNames(), oldOnly);
  }
}

// An interrupt the process was started to ignore stays ignored through a copy.
int CopyIgnoringHangUp() {
  signal(SIGHUP, SIG_IGN);
  const int result = CopyBigFile();
  raise(SIGHUP);
  return result;
}

TEST_F(CopyInterruptTest, IgnoredInterruptStaysIgnored) {
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "named" : "unnamed");
    const NamedReplacements naming(named);
    Write("C:\\src\\big.bin", named ? "new, named" : "new, unnamed");
    Child child(CopyIgnoringHangUp);
    const int status = child.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), kCopied);
    EXPECT_EQ(Read("C:\\dst\\big.bin"), named ? "new, named" : "new, unnamed");
  }
}

}  // namespace
