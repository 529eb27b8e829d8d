// The start a test chooses for the program: what GetCommandLineA and GetModuleFileNameA
// report in either build until it is reset, and the system's own answers after.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/common/testing.h"
#include "platform/system.h"

namespace {
using namespace platform;

constexpr char kLine[] = "\"E:\\my media\\tolvanConfigInstaller.exe\" --silent";
constexpr char kModule[] = "E:\\my media\\tolvanConfigInstaller.exe";

std::string SystemModulePath() {
  char path[4096];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  EXPECT_GT(length, 0u);
  return std::string(path, length);
}

TEST(ProgramStart, IsReportedUntilReset) {
  const std::string systemLine = GetCommandLineA();
  const std::string systemModule = SystemModulePath();
  SetProgramStart(kLine, kModule);
  EXPECT_EQ(std::string(GetCommandLineA()), kLine);
  EXPECT_EQ(SystemModulePath(), kModule);
  // Chosen again, the latest start holds.
  SetProgramStart("F:\\tci.exe", "F:\\tci.exe");
  EXPECT_EQ(std::string(GetCommandLineA()), "F:\\tci.exe");
  EXPECT_EQ(SystemModulePath(), "F:\\tci.exe");
  ResetProgramStart();
  EXPECT_EQ(std::string(GetCommandLineA()), systemLine);
  EXPECT_EQ(SystemModulePath(), systemModule);
}

// A buffer too small gets the cut, terminated path, its own size as the result and
// ERROR_INSUFFICIENT_BUFFER, as the system's path does, so that a caller sees the cut.
TEST(ProgramStart, ModulePathIsCutAsTheSystemCutsIt) {
  SetProgramStart(kLine, kModule);
  const DWORD length = sizeof kModule - 1;
  struct Case {
    DWORD size;
    DWORD result;
    std::string path;
  };
  const Case cases[] = {
      {length + 1, length, kModule},
      {length, length, std::string(kModule, length - 1)},
      {5, 5, "E:\\m"},
      {1, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    char out[sizeof kModule + 8];
    std::memset(out, 'x', sizeof out);
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameA(nullptr, out, c.size), c.result);
    EXPECT_EQ(std::string(out), c.path);
    EXPECT_EQ(GetLastError(),
              c.result == length && c.size > length ? 0u : ERROR_INSUFFICIENT_BUFFER);
  }
  SetLastError(0);
  EXPECT_EQ(GetModuleFileNameA(nullptr, nullptr, 0), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  ResetProgramStart();
}

}  // namespace
