// Windows paths on the native file system: drives, both separators, letter case, dots,
// native and relative paths, and the length limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/system.h"
#include "tests/fixtures/sandbox_prefix.h"
#include "tests/platform/system_test_support.h"

namespace {
namespace fs = std::filesystem;
using namespace platform;
using system_tests::NativeIdentity;

// Looks up Windows-style paths in a temporary set of drives and compares the outcome with the
// native file each should lead to. The constructor rebuilds the same small tree for each test, and
// the tests add to it where they need more. Files are compared by volume and index, not by
// spelling, so a path through a link or in another letter case still counts as the same file.
class PathTranslation : public ::testing::Test {
 protected:
  PathTranslation() {
    sandbox_.WriteFile("C:\\Folder\\Sub\\file.txt", "c");
    sandbox_.WriteFile("C:\\Dup\\in-mixed", "");
    // Differs from the folder above in letter case alone, so the lookup table can check both exact
    // matches and the choice between them.
    sandbox_.WriteFile("C:\\DUP\\in-upper", "");
    driveD_ = sandbox_.AddDrive('D');
    sandbox_.WriteFile("D:\\Data\\report.TXT", "d");
    fs::create_symlink(sandbox_.Native("C:\\Folder"), sandbox_.Native("C:\\Link"));
  }

  // What GetFileIdentityA finds for `windowsPath`: the native identity, or {0, error}.
  std::pair<std::uint64_t, std::uint64_t> Identity(const std::string& windowsPath) {
    FileIdentity identity{};
    // The error is read at once, before another call can replace it. The 0 in front marks a
    // failure, so one comparison covers both outcomes.
    if (!GetFileIdentityA(windowsPath.c_str(), &identity)) return {0, GetLastError()};
    return {identity.volume, identity.index};
  }

  fixtures::SandboxPrefix sandbox_;
  fs::path driveD_;
};

TEST_F(PathTranslation, FindsWhatTheWindowsPathNames) {
  const fs::path c = sandbox_.Native("C:\\");
  const fs::path file = c / "Folder" / "Sub" / "file.txt";
  struct Case {
    std::string windowsPath;
    fs::path native;
  };
  // Worked cases: in C:\Folder\..\.. the first pair of dots reaches the root and the second stays
  // there. C:\dup matches neither folder exactly, and DUP wins because 'U' (0x55) sorts before 'u'
  // (0x75).
  const Case cases[] = {
      {"C:\\Folder\\Sub\\file.txt", file},
      {"C:/Folder/Sub/file.txt", file},
      {"C:\\Folder/Sub\\\\file.txt", file},
      {"c:\\folder\\SUB\\File.TXT", file},
      {"C:Folder\\Sub\\file.txt", file},
      {"C:\\Folder\\..\\Folder\\.\\Sub\\file.txt", file},
      {"C:\\..\\..\\Folder\\Sub\\file.txt", file},
      {"C:\\Link\\sub\\FILE.txt", file},
      {"C:\\Folder\\Sub\\", c / "Folder" / "Sub"},
      {"C:", c},
      {"C:\\", c},
      {"c:/", c},
      {"C:\\Folder\\..\\..", c},
      {"C:\\Dup", c / "Dup"},
      {"C:\\DUP", c / "DUP"},
      {"C:\\dup", c / "DUP"},  // of two matches, the first in byte order
      {"D:\\data\\REPORT.txt", driveD_ / "Data" / "report.TXT"},
      {file.string(), file},
      {(c / "Folder").string() + "\\Sub\\file.txt", file},
  };
  for (const Case& t : cases) {
    EXPECT_EQ(Identity(t.windowsPath), NativeIdentity(t.native)) << t.windowsPath;
  }
}

TEST_F(PathTranslation, ARelativePathStartsAtTheCurrentFolder) {
  // Named, so that it lasts until the test ends; an unnamed temporary would be gone before the
  // first lookup.
  const system_tests::CurrentFolder inside(sandbox_.Native("C:\\Folder"));
  const fs::path file = sandbox_.Native("C:\\Folder\\Sub\\file.txt");
  EXPECT_EQ(Identity("Sub\\file.txt"), NativeIdentity(file));
  EXPECT_EQ(Identity("sub/FILE.TXT"), NativeIdentity(file));
  EXPECT_EQ(Identity(".\\Sub\\..\\Sub\\file.txt"), NativeIdentity(file));
}

TEST_F(PathTranslation, ReportsWhyAPathIsNotFound) {
  struct Case {
    const char* windowsPath;
    DWORD error;
  };
  // The error tells which part failed: a missing last name gives ERROR_FILE_NOT_FOUND, while a
  // missing drive, a missing folder or a file used as a folder gives ERROR_PATH_NOT_FOUND.
  const Case cases[] = {
      {"C:\\Folder\\Sub\\missing.txt", ERROR_FILE_NOT_FOUND},
      {"C:\\Missing\\file.txt", ERROR_PATH_NOT_FOUND},
      {"C:\\folder\\missing\\file.txt", ERROR_PATH_NOT_FOUND},
      {"C:\\Folder\\Sub\\file.txt\\below", ERROR_PATH_NOT_FOUND},
      {"Q:\\Folder", ERROR_PATH_NOT_FOUND},
      {"q:", ERROR_PATH_NOT_FOUND},
      {"C:\\Folder\\Sub\\12345", ERROR_FILE_NOT_FOUND},
  };
  for (const Case& t : cases) {
    EXPECT_EQ(Identity(t.windowsPath), std::make_pair(std::uint64_t{0}, std::uint64_t{t.error}))
        << t.windowsPath;
    EXPECT_EQ(GetFileAttributesA(t.windowsPath), INVALID_FILE_ATTRIBUTES) << t.windowsPath;
    EXPECT_EQ(GetLastError(), t.error) << t.windowsPath;
  }
}

// A path of 259 characters is the longest Windows takes without long-path support.
TEST_F(PathTranslation, APathOfMaxPathCharactersIsRefused) {
  std::string folder = "C:\\Folder";
  while (folder.size() < 259 - 2) folder += "\\" + std::string(9, 'n');
  // The loop grows the path from 9 characters in steps of 10 and stops at 259; cutting it to 257
  // leaves room for the two characters of "\x".
  folder.resize(259 - 2);
  ASSERT_NE(folder.back(), '\\');
  sandbox_.MakeFolder(folder);
  const std::string longest = folder + "\\x";
  std::ofstream(sandbox_.Native(longest)) << "x";
  ASSERT_EQ(longest.size(), 259u);
  EXPECT_NE(GetFileAttributesA(longest.c_str()), INVALID_FILE_ATTRIBUTES);

  const std::string tooLong = longest + "y";
  // Written before the lookup, so that the refusal is about the 260 characters and not about a
  // missing file.
  std::ofstream(sandbox_.Native(tooLong)) << "x";
  EXPECT_EQ(GetFileAttributesA(tooLong.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
  FileIdentity identity{};
  EXPECT_FALSE(GetFileIdentityA(tooLong.c_str(), &identity));
  EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
  // At 5260 characters, with no such file made, the length must still be the error reported.
  const std::string muchLonger = tooLong + std::string(5000, 'z');
  EXPECT_EQ(GetFileAttributesA(muchLonger.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
}

}  // namespace
