// What the Linux build's process says of itself: the command line it makes from the
// arguments main passes, naming the program by the drive that holds it, and the running
// executable (the Win32 backend asks the system for both).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/common/testing.h"
#include "platform/system.h"
#include "tests/fixtures/sandbox_prefix.h"

namespace {
namespace fs = std::filesystem;
using namespace platform;

TEST(CommandLine, QuotesEachArgumentHoldingABlank) {
  struct Case {
    std::vector<std::string> arguments;
    std::string line;
  };
  const Case cases[] = {
      {{"/opt/tci/tolvanConfigInstaller"}, "/opt/tci/tolvanConfigInstaller"},
      {{"/opt/my tools/tci", "--silent"}, "\"/opt/my tools/tci\" --silent"},
      {{"tci", "--dir", "C:\\Program Files\\Host"}, "tci --dir \"C:\\Program Files\\Host\""},
      {{"tci", "a\tb", "", "c"}, "tci \"a\tb\" \"\" c"},
      {{"tci", "a\rb"}, "tci \"a\rb\""},
      {{}, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> storage = c.arguments;
    std::vector<char*> argv;
    for (std::string& argument : storage) argv.push_back(argument.data());
    argv.push_back(nullptr);
    InitialiseCommandLine(static_cast<int>(storage.size()), argv.data());
    EXPECT_EQ(std::string(GetCommandLineA()), c.line);
  }
}

std::string WithBackslashes(const fs::path& path) {
  std::string text = path.string();
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

// A program started by a native path is named on its command line by the drive that
// holds its folder, as Wine names it; its own name is kept even when it is a link.
TEST(CommandLine, NamesTheProgramByTheDriveThatHoldsItsFolder) {
  fixtures::SandboxPrefix sandbox;
  sandbox.AddDrive('E');
  const fs::path media = sandbox.MakeFolder("E:\\Setup\\Disc One");
  sandbox.AddDrive('Z');
  fs::remove(sandbox.Prefix() / "dosdevices" / "z:");
  fs::create_symlink("/", sandbox.Prefix() / "dosdevices" / "z:");
  platform::RefreshSystemState();
  fs::create_symlink(media, sandbox.Root() / "linked media");
  const fs::path outside = sandbox.Root() / "outside";
  fs::create_directories(outside);

  struct Case {
    std::string program;
    std::string line;
  };
  const Case cases[] = {
      {(media / "tci").string(), "\"E:\\Setup\\Disc One\\tci\""},
      {(sandbox.Root() / "linked media" / "tci").string(), "\"E:\\Setup\\Disc One\\tci\""},
      {(sandbox.Native("E:\\") / "tci").string(), "E:\\tci"},
      // Only Z: holds it: Z: is the root of the whole file system.
      {(outside / "tci").string(), "Z:" + WithBackslashes(fs::canonical(outside) / "tci")},
      // A bare name names no folder; the folder of the executable is asked for instead.
      {"tci", "tci"},
      // What no first token can give back whole gives way to a bare name as well.
      {"\"D:\\My Files\\install.exe", "tolvanConfigInstaller"},
      {"", "tolvanConfigInstaller"},
  };
  for (const Case& c : cases) {
    std::string program = c.program;
    char* argv[] = {program.data(), nullptr};
    InitialiseCommandLine(1, argv);
    EXPECT_EQ(std::string(GetCommandLineA()), c.line) << c.program;
  }

  // Without Z:, a folder on no drive is named below Wine's name of the native root.
  fs::remove(sandbox.Prefix() / "dosdevices" / "z:");
  platform::RefreshSystemState();
  std::string program = (outside / "tci").string();
  char* argv[] = {program.data(), nullptr};
  InitialiseCommandLine(1, argv);
  EXPECT_EQ(std::string(GetCommandLineA()),
            "\\\\?\\unix" + WithBackslashes(fs::canonical(outside) / "tci"));
}

TEST(ModuleFileName, IsTheRunningExecutable) {
  char path[4096];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(length, std::strlen(path));
  // No drive holds the build folder: it is named as Wine names a folder on no drive.
  EXPECT_EQ(std::string(path), "\\\\?\\unix" + WithBackslashes(fs::canonical("/proc/self/exe")));

  char cut[5];
  std::memset(cut, 'x', sizeof cut);
  EXPECT_EQ(GetModuleFileNameA(nullptr, cut, sizeof cut), sizeof cut);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::string(cut), std::string(path, sizeof cut - 1));

  int module = 0;
  EXPECT_EQ(GetModuleFileNameA(&module, path, sizeof path), 0u);
}

}  // namespace
