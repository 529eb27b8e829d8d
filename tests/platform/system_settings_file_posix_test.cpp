// Settings files where only Linux can put what is no regular file (a FIFO, a socket, a
// device, a sparse file) or a link to one, each read in a child process so that a read
// that blocks fails instead of hanging.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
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
