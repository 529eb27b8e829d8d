// The drives of the Linux build's prefix: which dosdevices entries are drives, how
// system.reg gives their types, a prefix in the home folder, and the drive of the whole
// file system.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/common/testing.h"
#include "platform/system.h"
#include "tests/fixtures/impostor_entries.h"
#include "tests/fixtures/sandbox_prefix.h"
#include "tests/platform/system_test_support.h"

namespace {
namespace fs = std::filesystem;
using namespace platform;
using system_tests::Bytes;
using system_tests::EnvironmentVariable;

constexpr DWORD Bit(char letter) { return DWORD{1} << (letter - 'A'); }

// Wine reads a type name in any letter case, and takes one it does not know for fixed.
TEST(Drives, TypeNamesAreReadAsWineReadsThem) {
  fixtures::SandboxPrefix sandbox;
  sandbox.AddDrive('I', "tape");
  sandbox.AddDrive('J', "CDROM");
  EXPECT_EQ(GetLogicalDrives(), Bit('C') | Bit('I') | Bit('J'));
  EXPECT_EQ(GetDriveTypeA("I:\\"), DRIVE_FIXED);
  EXPECT_EQ(GetDriveTypeA("J:\\"), DRIVE_CDROM);
}

TEST(Drives, OnlyEntriesNamedLikeDrivesThatLeadToFoldersCount) {
  fixtures::SandboxPrefix sandbox;
  const fs::path devices = sandbox.Prefix() / "dosdevices";
  const fs::path folder = sandbox.Root() / "target";
  fs::create_directories(folder);
  std::ofstream(sandbox.Root() / "plain-file") << "x";
  fs::create_symlink(folder, devices / "K:");  // Wine looks up lower-case names only
  fs::create_symlink(folder, devices / "q:");
  fs::create_symlink(folder, devices / "Q:");                         // beside "q:": one drive
  fs::create_symlink(folder, devices / "l::");                        // a device entry, not a drive
  fs::create_symlink(folder, devices / "com1");                       // likewise
  fs::create_symlink(folder, devices / "mm:");                        // two letters
  fs::create_symlink(sandbox.Root() / "plain-file", devices / "n:");  // a file
  fs::create_directories(devices / "o:");  // a real folder works like a link
  sandbox.AddDanglingDrive('P');
  RefreshSystemState();
  EXPECT_EQ(GetLogicalDrives(), Bit('C') | Bit('O') | Bit('Q'));
  EXPECT_EQ(GetDriveTypeA("K:\\"), DRIVE_NO_ROOT_DIR);
  EXPECT_EQ(GetFileAttributesA("K:\\"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetDriveTypeA("P:\\"), DRIVE_NO_ROOT_DIR);
  EXPECT_EQ(GetDriveTypeA("N:\\"), DRIVE_NO_ROOT_DIR);
}

TEST(Drives, RefreshReadsTheDriveTableAnew) {
  fixtures::SandboxPrefix sandbox;
  ASSERT_EQ(GetLogicalDrives(), Bit('C'));
  fs::create_symlink(sandbox.Prefix() / "drive_c", sandbox.Prefix() / "dosdevices" / "q:");
  RefreshSystemState();
  EXPECT_EQ(GetLogicalDrives(), Bit('C') | Bit('Q'));
}

TEST(Drives, WithoutWinePrefixTheHomePrefixIsUsed) {
  fixtures::TempFolder home;
  fs::create_directories(home.Path() / ".wine" / "dosdevices");
  fs::create_directories(home.Path() / "drive_r");
  fs::create_symlink(home.Path() / "drive_r", home.Path() / ".wine" / "dosdevices" / "r:");
  {
    const EnvironmentVariable prefix("WINEPREFIX", nullptr);
    const EnvironmentVariable homeVariable("HOME", home.Path().c_str());
    RefreshSystemState();
    EXPECT_EQ(GetLogicalDrives(), Bit('R'));
  }
  {
    const EnvironmentVariable prefix("WINEPREFIX", "");
    const EnvironmentVariable homeVariable("HOME", home.Path().c_str());
    RefreshSystemState();
    EXPECT_EQ(GetLogicalDrives(), Bit('R'));
  }
  {
    const EnvironmentVariable prefix("WINEPREFIX", nullptr);
    const EnvironmentVariable homeVariable("HOME", nullptr);
    RefreshSystemState();
    EXPECT_EQ(GetLogicalDrives(), 0u);
    EXPECT_EQ(GetDriveTypeA("C:\\"), DRIVE_NO_ROOT_DIR);
  }
  RefreshSystemState();
}

TEST(DriveTypes, OnlyStringValuesOfTheDrivesKeyCount) {
  fixtures::SandboxPrefix sandbox;
  for (const char letter : {'D', 'E', 'F', 'G', 'H', 'I'}) sandbox.AddDrive(letter);
  sandbox.SetSystemReg(
      "WINE REGISTRY Version 2\n"
      ";; All keys relative to \\\\Machine\n"
      "\n"
      "[Software\\\\Wine\\\\Other] 1700000000\n"
      "\"d:\"=\"cdrom\"\n"
      "\n"
      "[software\\\\wine\\\\DRIVES] 1700000000\n"
      "#time=1da0000000000000\n"
      "\"E:\"=\"network\"\r\n"
      "\"f:\"=dword:00000005\n"
      "\"g:\"=\"floppy\"\n"
      "\"g:\"=\"cdrom\"\n"
      "\"h:\"=\"cdrom\n"
      "\"c::\"=\"cdrom\"\n"
      "\n"
      "[Software\\\\Wine\\\\Drives\\\\Sub] 1700000000\n"
      "\"i:\"=\"cdrom\"\n");
  struct Case {
    const char* root;
    UINT type;
  };
  const Case cases[] = {
      {"C:\\", DRIVE_FIXED}, {"D:\\", DRIVE_FIXED},     {"E:\\", DRIVE_REMOTE},
      {"F:\\", DRIVE_FIXED}, {"G:\\", DRIVE_REMOVABLE}, {"H:\\", DRIVE_FIXED},
      {"I:\\", DRIVE_FIXED},
  };
  for (const Case& c : cases) EXPECT_EQ(GetDriveTypeA(c.root), c.type) << c.root;
}

TEST(DriveTypes, ABrokenRegistryLeavesEveryDriveFixed) {
  const std::string registries[] = {
      "",
      Bytes("\0\x01\x02[Software\\\\Wine\\\\Drives]\0\"d:\"=\"cdrom\""),
      "\"d:\"=\"cdrom\"\n",  // a value outside any key
      "[Software\\\\Wine\\\\Drives\n\"d:\"=\"cdrom\"\n",
      "[Software\\\\Wine\\\\Drives]\n\"d:=\"cdrom\"\n\"d:\"\n\"d:\"=\n=\"cdrom\"\n",
  };
  for (const std::string& registry : registries) {
    fixtures::SandboxPrefix sandbox;
    sandbox.AddDrive('D');
    sandbox.SetSystemReg(registry);
    EXPECT_EQ(GetDriveTypeA("D:\\"), DRIVE_FIXED) << registry;
    EXPECT_EQ(GetLogicalDrives(), Bit('C') | Bit('D'));
  }
  fixtures::SandboxPrefix sandbox;
  sandbox.AddDrive('D', "cdrom");
  fs::remove(sandbox.Prefix() / "system.reg");
  RefreshSystemState();
  EXPECT_EQ(GetDriveTypeA("D:\\"), DRIVE_FIXED);
}

// Whatever stands in system.reg's place, the drives are there at once, each fixed, and
// stderr says why; in a child process, so that a read that blocks fails the case instead
// of hanging the test.
TEST(DriveTypes, ASystemRegThatIsNoRegularFileWithinTheBoundLeavesEveryDriveFixed) {
  for (const fixtures::Impostor& c : fixtures::SettingsFileImpostors()) {
    fixtures::SandboxPrefix sandbox;
    sandbox.AddDrive('D');
    const fs::path registry = sandbox.Prefix() / "system.reg";
    fixtures::PutSpecial(registry, c.kind, "[Software\\\\Wine\\\\Drives]\n\"d:\"=\"cdrom\"\n");
    RefreshSystemState();
    const fixtures::ChildCall call = fixtures::CallInChild(std::chrono::seconds(10), [] {
      testing::internal::CaptureStderr();
      const std::string types = std::to_string(GetDriveTypeA("C:\\")) + "," +
                                std::to_string(GetDriveTypeA("D:\\")) + "," +
                                std::to_string(GetLogicalDrives());
      return types + "|" + testing::internal::GetCapturedStderr();
    });
    EXPECT_TRUE(call.ended) << c.what << ": reading the drive types blocked or failed";
    EXPECT_EQ(call.result, "3,3," + std::to_string(Bit('C') | Bit('D')) +
                               "|tolvanConfigInstaller: system.reg " + registry.string() + " " +
                               c.said + "; taken as missing\n")
        << c.what;
  }
}

// Wine's usual Z: maps the root of the whole file system. It stays a drive like any other;
// only the scan asks whether a drive is that root, and leaves it alone.
TEST(Drives, TheDriveOfTheWholeFileSystemIsToldApart) {
  fixtures::SandboxPrefix sandbox;
  const fs::path devices = sandbox.Prefix() / "dosdevices";
  fs::create_symlink("/", devices / "z:");
  fs::create_symlink("/.", devices / "y:");
  fs::create_symlink(sandbox.Root(), devices / "x:");
  fs::create_symlink("/tmp/..", devices / "w:");
  RefreshSystemState();
  struct Case {
    const char* root;
    BOOL whole;
  };
  const Case cases[] = {
      {"Z:", TRUE},  {"z:\\", TRUE}, {"Z:/", TRUE}, {"Y:", TRUE},     {"W:\\", TRUE},
      {"X:", FALSE}, {"C:", FALSE},  {"V:", FALSE}, {"Z:\\x", FALSE}, {"", FALSE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DriveMapsFileSystemRoot(c.root), c.whole) << '"' << c.root << '"';
  }
  EXPECT_FALSE(DriveMapsFileSystemRoot(nullptr));
  EXPECT_EQ(GetLogicalDrives() & Bit('Z'), Bit('Z'));
  EXPECT_EQ(GetDriveTypeA("Z:\\"), DRIVE_FIXED);
  // A typed path on it works.
  const fs::path file = sandbox.WriteFile("C:\\typed.txt", "typed");
  std::string onZ = "Z:" + fs::canonical(file).string();
  for (char& c : onZ) {
    if (c == '/') c = '\\';
  }
  FileIdentity identity{};
  ASSERT_TRUE(GetFileIdentityA(onZ.c_str(), &identity)) << onZ;
  EXPECT_EQ(std::make_pair(identity.volume, identity.index), system_tests::NativeIdentity(file));
}

}  // namespace
