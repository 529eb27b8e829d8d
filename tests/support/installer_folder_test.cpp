// GetInstallerFolder over a table of command lines, as the platform passes them.
#include "support/installer_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/system.h"

namespace {

// Makes `arguments` the process's command line, as main passes its own at start-up.
void SetCommandLine(const std::vector<std::string>& arguments) {
  std::vector<std::string> copies = arguments;
  std::vector<char*> argv;
  for (std::string& argument : copies) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  platform::InitialiseCommandLine(static_cast<int>(arguments.size()), argv.data());
}

// The folder that holds this test program.
std::string RunningExecutableFolder() {
  char module[4096];
  const platform::DWORD length = platform::GetModuleFileNameA(nullptr, module, sizeof module);
  EXPECT_GT(length, 0u);
  EXPECT_LT(length, sizeof module);
  return std::filesystem::path(module).parent_path().string();
}

struct FolderCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string folder;  // empty: the folder of the running executable
};

TEST(GetInstallerFolder, CutsTheProgramsOwnPathAtItsLastSeparator) {
  const std::string longFolder = "C:\\" + std::string(300, 'a');
  // 258 characters, so that the cut working copy still ends the token with its blank.
  const std::string fittingFolder = "C:\\" + std::string(258 - 3 - 12, 'f');
  const std::vector<FolderCase> cases = {
      {"a path", {"C:\\Setup\\install.exe"}, "C:\\Setup"},
      {"a quoted path with spaces", {"D:\\My Files\\install.exe", "--silent"}, "D:\\My Files"},
      {"the root of a drive", {"C:\\install.exe"}, "C:\\"},
      {"a drive-relative name", {"E:install.exe"}, "E:\\"},
      {"a forward slash", {"C:/Setup/install.exe"}, "C:/Setup"},
      {"a native path", {"/media/x/tolvanConfigInstaller"}, "/media/x"},
      {"a native path with a blank", {"/media/my disk/tolvanConfigInstaller"}, "/media/my disk"},
      {"arguments do not change the folder",
       {"C:\\Setup\\install.exe", "--dir", "D:\\Other Place\\x", "--log", "E:\\l.jsonl"},
       "C:\\Setup"},
      {"an unquoted path with a space is cut at the space", {"C:\\a", "b\\c.exe"}, "C:\\"},
      {"two leading quotes are skipped", {"\"D:\\My Files\\install.exe"}, "D:\\My Files"},
      {"a bare name", {"install.exe"}, ""},
      {"a bare native name", {"tolvanConfigInstaller"}, ""},
      {"a separator only as the first character", {"\\install.exe"}, ""},
      {"an empty first token", {""}, ""},
      {"a first token longer than the working copy is never cut into a folder",
       {longFolder + "\\install.exe"},
       ""},
      {"a quoted first token longer than the working copy",
       {longFolder + " x\\install.exe", "--silent"},
       ""},
      {"a long line whose first token fits",
       {"C:\\Setup\\install.exe", "--dir", std::string(400, 'd')},
       "C:\\Setup"},
      {"a first token that just fits a cut working copy",
       {fittingFolder + "\\install.exe", "--silent"},
       fittingFolder},
  };
  const std::string executableFolder = RunningExecutableFolder();
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetCommandLine(c.arguments);
    Path out = "unchanged";
    EXPECT_EQ(GetInstallerFolder(out), 1);
    EXPECT_EQ(std::string(out), c.folder.empty() ? executableFolder : c.folder);
  }
}

}  // namespace
