// The lock of an installation's folder: another process's lock on the folder, on one
// inside or above it, or through a link to it, keeps it from being taken; folders apart
// do not; and taking it creates nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/common/testing.h"
#include "platform/system.h"
#include "tests/fixtures/sandbox_prefix.h"

namespace {
namespace fs = std::filesystem;

// Another process that holds the lock on `path` until the object ends.
class OtherProcess {
 public:
  explicit OtherProcess(const std::string& path) {
    int ready[2];
    int release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);
      const char taken = platform::LockInstallationFolder(path.c_str()) ? 'y' : 'n';
      char ignored = 0;
      if (write(ready[1], &taken, 1) != 1 || read(release[0], &ignored, 1) < 0) _exit(1);
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char answer = 0;
    taken_ = read(ready[0], &answer, 1) == 1 && answer == 'y';
    close(ready[0]);
  }
  ~OtherProcess() {
    if (release_ >= 0) close(release_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  OtherProcess(const OtherProcess&) = delete;
  OtherProcess& operator=(const OtherProcess&) = delete;

  bool Taken() const { return taken_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool taken_ = false;
};

std::map<std::string, bool> Listing(const fs::path& root) {
  std::map<std::string, bool> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    entries[entry.path().string()] = entry.is_directory();
  }
  return entries;
}

struct LockCase {
  const char* name;
  const char* held;    // the folder the other process holds
  const char* wanted;  // the folder this process asks for
  bool taken;
};

TEST(LockInstallationFolder, IsRefusedWhileAnotherProcessHoldsAnOverlappingFolder) {
  const LockCase cases[] = {
      {"the same folder", "C:\\Apps\\Host", "C:\\Apps\\Host", false},
      {"the same folder in other letter case", "C:\\Apps\\Host", "c:/apps/HOST", false},
      {"the same folder through a link", "C:\\Apps\\Host", "C:\\ToHost", false},
      {"a folder inside it", "C:\\Apps\\Host\\rp", "C:\\Apps\\Host", false},
      {"a folder above it", "C:\\Apps", "C:\\Apps\\Host", false},
      {"a folder beside it", "C:\\Apps\\Other", "C:\\Apps\\Host", true},
      {"the folder above two folders apart", "C:\\Apps\\Other\\rp", "C:\\Apps\\Host\\rp", true},
  };
  fixtures::SandboxPrefix sandbox;
  platform::RefreshSystemState();
  sandbox.MakeFolder("C:\\Apps\\Host\\rp");
  sandbox.MakeFolder("C:\\Apps\\Other\\rp");
  fs::create_directory_symlink(sandbox.Native("C:\\Apps\\Host"), sandbox.Native("C:\\ToHost"));
  const std::map<std::string, bool> before = Listing(sandbox.Root());
  for (const LockCase& c : cases) {
    SCOPED_TRACE(c.name);
    OtherProcess other(c.held);
    ASSERT_TRUE(other.Taken());
    platform::SetLastError(platform::ERROR_SUCCESS);
    EXPECT_EQ(platform::LockInstallationFolder(c.wanted),
              c.taken ? platform::TRUE : platform::FALSE);
    if (!c.taken) {
      EXPECT_EQ(platform::GetLastError(), 33u);
    }
  }
  EXPECT_EQ(Listing(sandbox.Root()), before);
}

// Held until the process ends or takes another; a second run of the same process (as
// tests make them) takes it again.
TEST(LockInstallationFolder, IsHeldUntilTheProcessTakesAnother) {
  fixtures::SandboxPrefix sandbox;
  platform::RefreshSystemState();
  sandbox.MakeFolder("C:\\Host");
  sandbox.MakeFolder("C:\\Other");

  ASSERT_TRUE(platform::LockInstallationFolder("C:\\Host"));
  EXPECT_FALSE(OtherProcess("C:\\Host").Taken());
  EXPECT_TRUE(platform::LockInstallationFolder("C:\\Host"));
  ASSERT_TRUE(platform::LockInstallationFolder("C:\\Other"));
  EXPECT_TRUE(OtherProcess("C:\\Host").Taken());
  EXPECT_FALSE(OtherProcess("C:\\Other").Taken());
}

// Where no lock can be taken, nothing can be guarded, and the run goes on.
TEST(LockInstallationFolder, AFolderThatCannotBeOpenedIsNoObstacle) {
  fixtures::SandboxPrefix sandbox;
  platform::RefreshSystemState();
  EXPECT_TRUE(platform::LockInstallationFolder("C:\\missing"));
  EXPECT_TRUE(platform::LockInstallationFolder("Q:\\no drive"));
  EXPECT_FALSE(fs::exists(sandbox.Native("C:\\missing")));
}

}  // namespace
