// Windows paths on the native file system: drives, both separators, letter case, dots,
// native and relative paths, and the length limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/common/testing.h"
#include "platform/posix/posix_system.h"
#include "platform/system.h"
#include "tests/fixtures/sandbox_prefix.h"
#include "tests/platform/system_test_support.h"

namespace {
namespace fs = std::filesystem;
using namespace platform;
using system_tests::NativeIdentity;

class PathTranslation : public ::testing::Test {
 protected:
  PathTranslation() {
    sandbox_.WriteFile("C:\\Folder\\Sub\\file.txt", "c");
    sandbox_.WriteFile("C:\\Dup\\in-mixed", "");
    sandbox_.WriteFile("C:\\DUP\\in-upper", "");
    driveD_ = sandbox_.AddDrive('D');
    sandbox_.WriteFile("D:\\Data\\report.TXT", "d");
    fs::create_symlink(sandbox_.Native("C:\\Folder"), sandbox_.Native("C:\\Link"));
  }

  // What GetFileIdentityA finds for `windowsPath`: the native identity, or {0, error}.
  std::pair<std::uint64_t, std::uint64_t> Identity(const std::string& windowsPath) {
    FileIdentity identity{};
    if (!GetFileIdentityA(windowsPath.c_str(), &identity)) return {0, GetLastError()};
    return {identity.volume, identity.index};
  }

  fixtures::SandboxPrefix sandbox_;
  fs::path driveD_;
};

// Of the entries of `folder` named in `names`, the first the file system lists (readdir's
// order, which Wine's lookup in another letter case follows).
fs::path FirstListed(const fs::path& folder, const std::vector<std::string>& names) {
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (std::find(names.begin(), names.end(), entry.path().filename()) != names.end()) {
      return entry.path();
    }
  }
  return {};
}

TEST_F(PathTranslation, FindsWhatTheWindowsPathNames) {
  const fs::path c = sandbox_.Native("C:\\");
  const fs::path file = c / "Folder" / "Sub" / "file.txt";
  struct Case {
    std::string windowsPath;
    fs::path native;
  };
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
      {"C:\\dup", FirstListed(c, {"Dup", "DUP"})},
      {"D:\\data\\REPORT.txt", driveD_ / "Data" / "report.TXT"},
      {file.string(), file},
      {(c / "Folder").string() + "\\Sub\\file.txt", file},
  };
  for (const Case& t : cases) {
    EXPECT_EQ(Identity(t.windowsPath), NativeIdentity(t.native)) << t.windowsPath;
  }
}

// As Wine gives a Windows program its current folder: on the drive that holds it, so that
// ".." and trailing dots go as Windows reads them and "X:name" starts there on that drive
// only, at the root on any other.
// Each full path is taken apart as it would be alone, whatever paths were taken apart just
// before it, though the walk's paths share most of their text with the one before, and the
// copy names the source and the target in turn.
TEST_F(PathTranslation, APathIsTakenApartAloneWhateverCameBefore) {
  const auto parsed = [](const std::string& text) {
    WindowsPath path;
    const DWORD error = posixParsePath(text.c_str(), path);
    std::vector<std::string> parts = {std::to_string(error), path.root,
                                      path.endsInSeparator ? "ends in a separator" : ""};
    for (const std::string_view component : path.components) parts.emplace_back(component);
    return parts;
  };
  // Alone: after two full paths that share no component with it.
  const auto alone = [&parsed](const std::string& text) {
    parsed("D:\\0");
    parsed("\\\\?\\unix\\0");
    return parsed(text);
  };
  const char* const sequence[] = {
      "C:\\a\\b\\c",    "C:\\a\\b\\d",     "C:\\a\\bb\\c",      "C:\\a\\b",
      "C:\\a\\b.\\c",   "C:\\a\\b.",       "C:\\a\\b..\\x",     "C:\\a\\..\\b\\c",
      "C:\\a\\b\\c",    "C:\\a\\b\\..\\c", "C:\\a\\b\\.\\c",    "C:\\a\\b\\c\\",
      "C:\\a\\\\b\\c",  "C:\\a\\b \\c",    "C:\\a\\b*\\c",      "C:\\a\\b*\\c\\d",
      "C:/a/b/c",       "C:\\a/b\\c",      "C:\\a\\b\\c\\d\\e", "C:\\a\\b\\c\\d\\e.",
      "C:\\a\\b\\c\\d", "D:\\a\\b\\c",     "C:\\a\\b\\c",       "C:"};
  const auto checkInOrder = [&](const auto& texts) {
    std::vector<std::vector<std::string>> afterTheOnesBefore;
    for (const char* text : texts) afterTheOnesBefore.push_back(parsed(text));
    for (std::size_t index = 0; index < std::size(texts); ++index) {
      EXPECT_EQ(afterTheOnesBefore[index], alone(texts[index])) << texts[index];
    }
  };
  checkInOrder(sequence);
  const char* const inTurn[] = {"C:\\Dest\\rp\\set1\\a.bin",
                                "\\\\?\\unix\\m\\rp\\set1\\a.bin",
                                "C:\\Dest\\rp\\set1\\a.bin",
                                "\\\\?\\unix\\m\\rp\\set1\\b.bin",
                                "C:\\Dest\\rp\\set1\\b.bin",
                                "C:\\Dest\\rp\\set2\\..\\c",
                                "\\\\?\\UNIX\\m\\rp\\set1\\b.bin",
                                "\\\\?\\unix\\m\\rp\\set1.\\b.bin",
                                "C:\\Dest\\rp\\set1\\b.bin\\",
                                "\\\\?\\unix\\m\\rp\\set1\\b.bin",
                                "C:\\Dest\\rp\\set1\\b.bin",
                                "\\\\?\\unix\\m\\rp\\set1\\..\\set1\\b.bin",
                                "\\\\?\\unix\\m\\rp\\set1\\b.bin",
                                "C:\\Dest\\rp",
                                "\\\\?\\unix",
                                "\\\\?\\unix\\m\\rp\\set1\\b.bin",
                                "D:\\Dest\\rp\\set1\\b.bin",
                                "C:\\Dest\\rp\\set1\\b.bin",
                                "\\\\?\\unix\\m\\rp\\set10\\b.bin",
                                "C:\\Dest\\rp\\set10\\b.bin",
                                "/m/rp/set1/b.bin",
                                "C:\\Dest\\rp\\set1\\b.bin",
                                "/m/rp/set1./b.bin",
                                "/m/rp/set1/../b.bin",
                                "C:\\Dest\\rp\\set1\\b.bin",
                                "/m/rp/set1/b.bin\\c",
                                "/m/rp/set10/b.bin/",
                                "/m/rp/set1/b.bin"};
  checkInOrder(inTurn);
}

TEST_F(PathTranslation, ARelativePathStartsAtTheCurrentFolder) {
  const fs::path file = sandbox_.Native("C:\\Folder\\Sub\\file.txt");
  const fs::path report = driveD_ / "Data" / "report.TXT";
  struct Case {
    const char* name;
    std::string current;  // a Windows path
    std::string windowsPath;
    fs::path native;
  };
  const Case cases[] = {
      {"Below", "C:\\Folder", "Sub\\file.txt", file},
      {"InAnyCase", "C:\\Folder", "sub/FILE.TXT", file},
      {"Dots", "C:\\Folder", ".\\Sub\\..\\Sub\\file.txt", file},
      {"TrailingDots", "C:\\Folder", "Sub.\\file.txt. ", file},
      {"Up", "C:\\Folder\\Sub", "..\\..\\Folder\\Sub\\file.txt", file},
      {"NotAboveTheRoot", "C:\\Folder", "..\\..\\..\\Folder\\Sub\\file.txt", file},
      {"ThroughALink", "C:\\Link", "..\\Folder\\Sub\\file.txt", file},
      {"OnTheCurrentDrive", "C:\\Folder", "C:Sub\\file.txt", file},
      {"TheCurrentFolderItself", "C:\\Folder\\Sub", "C:", file.parent_path()},
      {"OnAnotherDrive", "C:\\Folder", "D:Data\\report.TXT", report},
  };
  for (const Case& c : cases) {
    const system_tests::CurrentFolder inside(sandbox_.Native(c.current));
    EXPECT_EQ(Identity(c.windowsPath), NativeIdentity(c.native)) << c.name;
  }
}

TEST_F(PathTranslation, ReportsWhyAPathIsNotFound) {
  struct Case {
    const char* windowsPath;
    DWORD error;
  };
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

// A path of 259 characters is the longest Windows takes without long-path support. Ours
// where Wine takes longer ones: every path fits the core's fixed buffers.
TEST_F(PathTranslation, APathOfMaxPathCharactersIsRefused) {
  std::string folder = "C:\\Folder";
  while (folder.size() < 259 - 2) folder += "\\" + std::string(9, 'n');
  folder.resize(259 - 2);
  ASSERT_NE(folder.back(), '\\');
  sandbox_.MakeFolder(folder);
  const std::string longest = folder + "\\x";
  std::ofstream(sandbox_.Native(longest)) << "x";
  ASSERT_EQ(longest.size(), 259u);
  EXPECT_NE(GetFileAttributesA(longest.c_str()), INVALID_FILE_ATTRIBUTES);

  const std::string tooLong = longest + "y";
  std::ofstream(sandbox_.Native(tooLong)) << "x";
  EXPECT_EQ(GetFileAttributesA(tooLong.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
  FileIdentity identity{};
  EXPECT_FALSE(GetFileIdentityA(tooLong.c_str(), &identity));
  EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
  const std::string muchLonger = tooLong + std::string(5000, 'z');
  EXPECT_EQ(GetFileAttributesA(muchLonger.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
}

}  // namespace

// As Windows reads a drive path: the last component loses its trailing dots and blanks,
// any other one its last dot; "." and ".." are resolved first, and a name of dots only
// is never made into one of them.
TEST_F(PathTranslation, TrailingDotsAndBlanksGoAsOnWindows) {
  const fs::path sub = sandbox_.Native("C:\\Folder\\Sub");
  const fs::path file = sub / "file.txt";
  const fs::path dots = sandbox_.MakeFolder("C:\\Folder") / "...";
  fs::create_directories(dots);
  std::ofstream(dots / "in-dots") << "";
  const fs::path blank = sandbox_.MakeFolder("C:\\Folder") / "blank ";
  fs::create_directories(blank);
  std::ofstream(sub / "trail.") << "";
  struct Case {
    std::string windowsPath;
    fs::path native;
  };
  const Case cases[] = {
      {"C:\\Folder\\Sub\\file.txt.", file},
      {"C:\\Folder\\Sub\\file.txt . .", file},
      {"C:\\Folder.\\Sub.\\file.txt", file},
      {"C:\\Folder\\Sub\\...", sub},
      {"C:\\Folder\\Sub\\ ", sub},
      {"C:\\Folder\\Sub\\.. ", sub},  // not "..": the blank makes it a name, then it goes
      {"C:\\Folder\\Sub\\file.txt\\.", file},
      {"C:\\Folder\\...\\in-dots", dots / "in-dots"},
      {"C:\\Folder\\blank \\", blank},
      {"D:\\Data\\report.TXT.", driveD_ / "Data" / "report.TXT"},
      // A native path is taken as it is.
      {(sub / "trail.").string(), sub / "trail."},
  };
  for (const Case& t : cases) {
    EXPECT_EQ(Identity(t.windowsPath), NativeIdentity(t.native)) << '"' << t.windowsPath << '"';
  }
  struct Missing {
    const char* windowsPath;
    DWORD error;
  };
  const Missing missing[] = {
      {"C:\\Folder\\Sub\\trail.", ERROR_FILE_NOT_FOUND},
      {"C:\\Folder..\\Sub\\file.txt", ERROR_PATH_NOT_FOUND},
      {"C:\\Folder \\Sub\\file.txt", ERROR_PATH_NOT_FOUND},
      {"C:\\Folder\\blank", ERROR_FILE_NOT_FOUND},
  };
  for (const Missing& t : missing) {
    EXPECT_EQ(GetFileAttributesA(t.windowsPath), INVALID_FILE_ATTRIBUTES) << t.windowsPath;
    EXPECT_EQ(GetLastError(), t.error) << t.windowsPath;
  }
  EXPECT_EQ(system_tests::Names(system_tests::Search("C:\\Folder\\Sub\\FILE.txt .")),
            std::vector<std::string>{"file.txt"});
}

// A path that begins with a backslash starts at the root of the current drive: the drive
// whose folder holds the current folder, the deepest such one. One that begins with "/"
// is a native path.
TEST_F(PathTranslation, ABackslashFirstIsTheRootOfTheCurrentDrive) {
  const fs::path file = sandbox_.Native("C:\\Folder\\Sub\\file.txt");
  const fs::path report = driveD_ / "Data" / "report.TXT";
  fs::create_symlink(sandbox_.Native("C:\\Folder"), sandbox_.Prefix() / "dosdevices" / "f:");
  RefreshSystemState();
  struct Case {
    const char* name;
    fs::path current;
    std::string windowsPath;
    fs::path native;  // empty: not found
  };
  const Case cases[] = {
      {"OnC", sandbox_.Native("C:\\Dup"), "\\Folder\\Sub\\file.txt", file},
      {"InAnyCase", sandbox_.Native("C:\\Dup"), "\\folder/SUB\\File.txt", file},
      {"NotAboveTheRoot", sandbox_.Native("C:\\Dup"), "\\..\\..\\Folder\\Sub\\file.txt", file},
      {"TheRootItself", sandbox_.Native("C:\\Dup"), "\\", sandbox_.Native("C:\\")},
      {"OnD", driveD_ / "Data", "\\Data\\report.TXT.", report},
      {"AtTheDrivesOwnFolder", driveD_, "\\data\\report.txt", report},
      {"OnlyTheCurrentDrive", driveD_ / "Data", "\\Folder\\Sub\\file.txt", {}},
      // F: maps C:\Folder, so it is the deepest drive that holds C:\Folder\Sub.
      {"TheDeepestDrive", sandbox_.Native("C:\\Folder\\Sub"), "\\Sub\\file.txt", file},
      {"NotAShallowerOne", sandbox_.Native("C:\\Folder\\Sub"), "\\Folder\\Sub\\file.txt", {}},
      {"NoNetworkName", sandbox_.Native("C:\\Dup"), "\\\\Folder\\Sub\\file.txt", {}},
      {"ASlashIsNative", sandbox_.Native("C:\\Dup"), file.string(), file},
  };
  for (const Case& c : cases) {
    const system_tests::CurrentFolder inside(c.current);
    if (c.native.empty()) {
      EXPECT_EQ(GetFileAttributesA(c.windowsPath.c_str()), INVALID_FILE_ATTRIBUTES) << c.name;
      EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND) << c.name;
    } else {
      EXPECT_EQ(Identity(c.windowsPath), NativeIdentity(c.native)) << c.name;
    }
  }
}

// Where no drive holds the current folder, Wine names it below its name of the native root,
// "\\?\unix\tmp\x" for /tmp/x, and takes the first component for the root: a relative
// path starts at the folder, one that begins with a backslash at /tmp, and ".." never goes
// above it. With Wine's usual Z:, Z: is the current drive.
TEST_F(PathTranslation, WithoutACurrentDriveWinesNameOfTheFolderIsTheStart) {
  const fs::path outside = fs::canonical(sandbox_.Root()) / "outside";
  fs::create_directories(outside);
  const fs::path marker = outside / "marker";
  std::ofstream(marker) << "";
  const system_tests::CurrentFolder inside(outside);
  std::string fromRoot;  // the path of `outside` below the first component, backslashed
  for (auto part = ++outside.begin(); ++part != outside.end();) fromRoot += "\\" + part->string();
  const fs::path top = *++outside.begin();
  struct Case {
    const char* name;
    std::string windowsPath;
    fs::path native;
  };
  const Case cases[] = {
      {"Relative", "MARKER.", marker},
      {"Up", "..\\outside\\marker", marker},
      {"NotAboveTheRoot", "..\\..\\..\\..\\..\\..\\..\\..\\" + fromRoot.substr(1) + "\\marker",
       marker},
      {"FromTheRoot", fromRoot + "\\marker", marker},
      {"TheRoot", "\\", fs::path("/") / top},
      {"NotAboveTheRootFromIt", "\\..\\..", fs::path("/") / top},
      {"WinesName", "\\\\?\\unix\\" + top.string() + fromRoot + "\\marker", marker},
      {"WinesNameInAnyCase", "\\\\?\\UNIX/" + top.string() + fromRoot + "/Marker", marker},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Identity(c.windowsPath), NativeIdentity(c.native)) << c.name;
  }
  EXPECT_EQ(GetFileAttributesA("\\\\?\\unixx\\tmp"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  fs::create_symlink("/", sandbox_.Prefix() / "dosdevices" / "z:");
  RefreshSystemState();
  std::string onZ = (outside / "marker").string();
  std::replace(onZ.begin(), onZ.end(), '/', '\\');
  EXPECT_EQ(Identity(onZ), NativeIdentity(marker));
  EXPECT_EQ(Identity("marker"), NativeIdentity(marker));
}
