// What the process knows of itself (command line, executable, id, version), its memory
// blocks and its last error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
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
  };
  for (const Case& c : cases) {
    std::string program = c.program;
    char* argv[] = {program.data(), nullptr};
    InitialiseCommandLine(1, argv);
    EXPECT_EQ(std::string(GetCommandLineA()), c.line) << c.program;
  }
}

TEST(ModuleFileName, IsTheRunningExecutable) {
  char path[4096];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(length, std::strlen(path));
  EXPECT_EQ(fs::path(path), fs::canonical("/proc/self/exe"));

  char cut[5];
  std::memset(cut, 'x', sizeof cut);
  EXPECT_EQ(GetModuleFileNameA(nullptr, cut, sizeof cut), sizeof cut);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::string(cut), std::string(path, sizeof cut - 1));

  int module = 0;
  EXPECT_EQ(GetModuleFileNameA(&module, path, sizeof path), 0u);
}

TEST(Process, Version) {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExA(&info));
  EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
  info.dwOSVersionInfoSize = 20;
  EXPECT_FALSE(GetVersionExA(&info));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(GlobalMemory, BlocksKnowTheirSizeAndAreAligned) {
  for (const std::size_t bytes : {std::size_t{0}, std::size_t{1}, std::size_t{1000}}) {
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, bytes);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), bytes);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u);
    std::memset(block, 0xAB, bytes);
    EXPECT_EQ(GlobalFree(block), nullptr);
  }
  EXPECT_EQ(GlobalFree(nullptr), nullptr);
  EXPECT_EQ(GlobalSize(nullptr), 0u);
}

TEST(GlobalMemory, ASizeThatCannotBeHeldFails) {
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(GlobalAlloc(GMEM_FIXED, SIZE_MAX), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
}

TEST(LastError, IsKeptPerThread) {
  SetLastError(ERROR_DISK_FULL);
  DWORD seenByOtherThread = 1;
  std::thread other([&] {
    seenByOtherThread = GetLastError();
    SetLastError(ERROR_ACCESS_DENIED);
  });
  other.join();
  EXPECT_EQ(seenByOtherThread, ERROR_SUCCESS);
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
}

}  // namespace
