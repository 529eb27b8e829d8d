// GetInstallerFolder over a table of command lines, as the system gives them, and on Linux
// over the command lines the platform makes of the program's own path.
#include "support/installer_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/common/testing.h"
#include "platform/system.h"
#include "tests/fixtures/sandbox_prefix.h"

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
  // A Windows path, on a drive or, for a build folder on none, below Wine's "\\?\unix".
  const std::string path(module, length);
  return path.substr(0, path.find_last_of("\\/"));
}

struct FolderCase {
  const char* name;
  std::string commandLine;
  std::string folder;  // empty: the folder of the executable's path
};

// The executable's path the system gives when the command line names no folder, in a
// folder that no command line of the table names.
constexpr char kModulePath[] = "F:\\from the system\\tolvanConfigInstaller.exe";
constexpr char kModuleFolder[] = "F:\\from the system";

TEST(GetInstallerFolder, CutsTheProgramsOwnPathAtItsLastSeparator) {
  const std::string longFolder = "C:\\" + std::string(300, 'a');
  // 258 characters, so that the cut working copy still ends the token with its blank.
  const std::string fittingFolder = "C:\\" + std::string(258 - 3 - 12, 'f');
  const std::vector<FolderCase> cases = {
      {"a path", "C:\\Setup\\install.exe", "C:\\Setup"},
      {"a quoted path", "\"C:\\Setup\\install.exe\"", "C:\\Setup"},
      {"a quoted path with spaces", "\"D:\\My Files\\install.exe\" --silent", "D:\\My Files"},
      {"the root of a drive", "C:\\install.exe", "C:\\"},
      {"a drive-relative name", "E:install.exe", "E:\\"},
      {"a forward slash", "C:/Setup/install.exe", "C:/Setup"},
      {"a native path", "/media/x/tolvanConfigInstaller", "/media/x"},
      {"a native path with a blank", "\"/media/my disk/tolvanConfigInstaller\"", "/media/my disk"},
      {"arguments do not change the folder",
       "C:\\Setup\\install.exe --dir \"D:\\Other Place\\x\" --log E:\\l.jsonl", "C:\\Setup"},
      {"an unquoted path with a space is cut at the space", "C:\\a b\\c.exe", "C:\\"},
      {"a bare name", "install.exe", ""},
      {"a bare quoted name", "\"install.exe\" --silent", ""},
      {"a bare native name", "tolvanConfigInstaller", ""},
      {"a separator only as the first character", "\\install.exe", ""},
      {"an empty line", "", ""},
      {"an empty quoted first token", "\"\"", ""},
      {"a first token longer than the working copy is never cut into a folder",
       longFolder + "\\install.exe", ""},
      {"a quoted first token longer than the working copy",
       "\"" + longFolder + " x\\install.exe\" --silent", ""},
      {"a long line whose first token fits",
       "C:\\Setup\\install.exe --dir " + std::string(400, 'd'), "C:\\Setup"},
      {"a first token that just fits a cut working copy", fittingFolder + "\\install.exe --silent",
       fittingFolder},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    platform::SetProgramStart(c.commandLine, kModulePath);
    Path out = "unchanged";
    EXPECT_EQ(GetInstallerFolder(out), 1);
    EXPECT_EQ(std::string(out), c.folder.empty() ? kModuleFolder : c.folder);
  }
  platform::ResetProgramStart();
}

struct ProgramCase {
  const char* name;
  std::string folder;      // the Windows path of the folder that holds the program file
  std::string program;     // the program file's name in it
  bool namedWhole = true;  // false: no first token can hold the path, nor any Windows path
};

// The installer folder is the folder of the program file itself, whatever its name holds:
// the program's real path is the first token whole, or, where no token can hold it, a bare
// name that leaves the folder to the running executable. Never the parent, nor a folder
// that a cut name happens to name. Arguments after it hold separators, so that a first
// token that ran into them would show.
TEST(GetInstallerFolder, IsTheFolderOfTheProgramFileWhateverItsNameHolds) {
  if (!fixtures::PosixEntriesCanBeMade()) GTEST_SKIP() << "only Linux makes such entries";
  const std::vector<ProgramCase> cases = {
      {"a blank", "E:\\my media", "tci"},
      {"a double quote at the start", "E:\\\"media", "tci"},
      {"a double quote in the middle", "E:\\me\"dia", "tci"},
      {"a double quote at the end", "E:\\media\"", "tci"},
      {"a tab", "E:\\tab\tonly", "tci"},
      {"a carriage return", "E:\\cr\ronly", "tci"},
      {"a double quote and a blank", "E:\\my \"media\"", "tci", false},
      {"a double quote at the start and a blank", "E:\\\"my media", "tci", false},
      {"a double quote and a tab", "E:\\a\"b\tc", "tci", false},
      {"a line feed", "E:\\two\nlines", "tci", false},
      {"a line feed and a double quote", "E:\\two\"\nlines", "tci", false},
      {"a backslash", "E:\\back\\slash", "tci", false},
      {"a trailing blank", "E:\\media ", "tci", false},
      {"a wildcard", "E:\\disc*", "tci", false},
      {"a colon in the program's own name", "E:\\Setup", "tci:x", false},
  };
  fixtures::SandboxPrefix sandbox;
  sandbox.AddDrive('E');
  const std::string executableFolder = RunningExecutableFolder();
  for (const ProgramCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Made natively: the Windows path of a name holding a backslash is no path to it.
    const std::filesystem::path folder =
        sandbox.Native("E:\\") / std::filesystem::path(c.folder.substr(3));
    std::filesystem::create_directories(folder);
    const std::filesystem::path program = folder / c.program;
    std::ofstream{program};
    SetCommandLine({program.string(), "--log", "E:\\logs\\t.jsonl"});
    Path out = "unchanged";
    EXPECT_EQ(GetInstallerFolder(out), 1);
    EXPECT_EQ(std::string(out), c.namedWhole ? c.folder : executableFolder);
  }
}

// Started through a link in another folder, the program's folder is the one that holds
// the file the link leads to, however many links lead there.
TEST(GetInstallerFolder, FollowsLinksToTheProgramFile) {
  if (!fixtures::PosixEntriesCanBeMade()) GTEST_SKIP() << "only Linux makes such entries";
  fixtures::SandboxPrefix sandbox;
  sandbox.AddDrive('E');
  const std::filesystem::path program = sandbox.WriteFile("E:\\Setup\\tci", "");
  const std::filesystem::path elsewhere = sandbox.MakeFolder("E:\\elsewhere");
  std::filesystem::create_symlink(program, elsewhere / "tci");
  std::filesystem::create_symlink(elsewhere / "tci", elsewhere / "again");
  std::filesystem::create_directory_symlink(sandbox.Native("E:\\Setup"), elsewhere / "linked");
  for (const char* started : {"tci", "again", "linked/tci"}) {
    SCOPED_TRACE(started);
    SetCommandLine({(elsewhere / started).string(), "--silent"});
    Path out = "unchanged";
    EXPECT_EQ(GetInstallerFolder(out), 1);
    EXPECT_EQ(std::string(out), "E:\\Setup");
  }
}

}  // namespace
