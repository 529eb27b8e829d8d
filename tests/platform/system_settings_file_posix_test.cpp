// Settings files where only Linux can put what is no regular file (a FIFO, a socket, a
// device, a sparse file) or a link to one, each read in a child process so that a read
// that blocks fails instead of hanging.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/system.h"
#include "tests/fixtures/impostor_entries.h"
#include "tests/fixtures/sandbox_prefix.h"

namespace {
namespace fs = std::filesystem;
using fixtures::Special;
using platform::SettingsFileRead;

constexpr std::chrono::seconds kLimit(10);

// What reading `path` gives, told as "result:errno:content", from a child process, so
// that a read that blocks ends the child and fails the test instead of hanging it.
std::string ReadInChild(const std::string& path) {
  const fixtures::ChildCall call = fixtures::CallInChild(kLimit, [&] {
    std::string content = "untouched";
    errno = 0;
    const SettingsFileRead result = platform::ReadSettingsFile(path.c_str(), &content);
    const int error = errno;
    return std::to_string(static_cast<int>(result)) + ":" +
           (result == SettingsFileRead::Failed ? std::strerror(error) : "") + ":" +
           (result == SettingsFileRead::Read ? content : "");
  });
  EXPECT_TRUE(call.ended) << path << " blocked or ended the child";
  return call.result;
}

std::string Told(SettingsFileRead result, const std::string& error = "",
                 const std::string& content = "") {
  return std::to_string(static_cast<int>(result)) + ":" + error + ":" + content;
}

TEST(SettingsFile, OnlyARegularFileWithinTheBoundIsRead) {
  const struct {
    const char* what;
    Special kind;
    SettingsFileRead expected;
  } cases[] = {
      {"a FIFO", Special::kFifo, SettingsFileRead::SpecialFile},
      {"a link to /dev/zero", Special::kLinkToZero, SettingsFileRead::SpecialFile},
      {"a link to /dev/null", Special::kLinkToNull, SettingsFileRead::SpecialFile},
      {"a socket", Special::kSocket, SettingsFileRead::SpecialFile},
      {"a folder", Special::kFolder, SettingsFileRead::Folder},
      {"a sparse file of 64 GiB", Special::kSparseHuge, SettingsFileRead::TooLarge},
      {"one byte beyond the bound", Special::kOneByteTooMany, SettingsFileRead::TooLarge},
  };
  fixtures::TempFolder folder;
  for (const auto& c : cases) {
    const fs::path path = folder.Path() / "settings";
    fixtures::PutSpecial(path, c.kind, "[kelvo]\nLocation=C:\\Host\n");
    EXPECT_EQ(ReadInChild(path.string()), Told(c.expected)) << c.what;
  }
}

// Starts a process that appends `bytes` to `path` as soon as the file is first read, and
// returns once it watches; its exit status is 0 when it has appended them.
pid_t GrowOnFirstRead(const std::filesystem::path& path, std::size_t bytes) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t watcher = fork();
  if (watcher == 0) {
    close(ready[0]);
    const int events = inotify_init1(IN_CLOEXEC);
    const bool watching =
        events >= 0 && inotify_add_watch(events, path.c_str(), IN_ACCESS | IN_ONESHOT) >= 0;
    const char told = watching ? 1 : 0;
    if (write(ready[1], &told, 1) != 1 || !watching) _exit(1);
    alignas(inotify_event) char event[sizeof(inotify_event) + NAME_MAX + 1];
    if (read(events, event, sizeof event) <= 0) _exit(1);
    const int file = open(path.c_str(), O_WRONLY | O_APPEND);
    const std::string more(bytes, 'x');
    _exit(file >= 0 && write(file, more.data(), more.size()) == static_cast<ssize_t>(bytes) ? 0
                                                                                            : 1);
  }
  close(ready[1]);
  char told = 0;
  const bool watching = watcher > 0 && read(ready[0], &told, 1) == 1 && told == 1;
  close(ready[0]);
  return watching ? watcher : -1;
}

// A file within the bound when it is opened that grows past it while it is read is refused,
// never taken cut at the bound. Where the growth came only once the whole file was read,
// as the content read tells, the attempt is made again.
TEST(SettingsFile, AFileThatGrowsPastTheBoundWhileItIsReadIsRefused) {
  fixtures::TempFolder folder;
  const fs::path path = folder.Path() / "settings";
  const auto within = static_cast<off_t>(platform::kSettingsFileLimit - 65536);
  constexpr std::size_t kGrowth = 131072;
  std::string content;
  SettingsFileRead result = SettingsFileRead::Failed;
  for (int attempt = 0; attempt < 50; ++attempt) {
    std::ofstream(path, std::ios::trunc).close();
    ASSERT_EQ(truncate(path.c_str(), within), 0);
    const pid_t watcher = GrowOnFirstRead(path, kGrowth);
    ASSERT_GT(watcher, 0);
    result = platform::ReadSettingsFile(path.string().c_str(), &content);
    int status = 0;
    ASSERT_EQ(waitpid(watcher, &status, 0), watcher);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const bool grewTooLate =
        result == SettingsFileRead::Read && content.size() == static_cast<std::size_t>(within);
    if (!grewTooLate) break;
  }
  EXPECT_EQ(result, SettingsFileRead::TooLarge) << content.size() << " bytes read";
}

TEST(SettingsFile, AFileIsFoundByItsWindowsPathAndThroughALink) {
  fixtures::SandboxPrefix sandbox;
  sandbox.AddDrive('L');
  const fs::path file = sandbox.WriteFile("L:\\Settings\\answers.txt", "yes\n");
  fs::create_symlink(file, sandbox.Native("L:\\Settings\\link.txt"));
  EXPECT_EQ(ReadInChild("L:\\settings\\ANSWERS.TXT"), Told(SettingsFileRead::Read, "", "yes\n"));
  EXPECT_EQ(ReadInChild(file.string()), Told(SettingsFileRead::Read, "", "yes\n"));
  EXPECT_EQ(ReadInChild("L:\\Settings\\link.txt"), Told(SettingsFileRead::Read, "", "yes\n"));
  EXPECT_EQ(ReadInChild("L:\\Settings\\missing.txt"),
            Told(SettingsFileRead::Failed, "No such file or directory"));
  EXPECT_EQ(ReadInChild("Q:\\answers.txt"),
            Told(SettingsFileRead::Failed, "No such file or directory"));
}

}  // namespace
