// The drives on either build: the sandbox's only drive C:, the type each drive was given,
// and the forms a drive's root is named in.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/system.h"
#include "tests/fixtures/sandbox_prefix.h"
#include "tests/platform/system_test_support.h"

namespace {
namespace fs = std::filesystem;
using namespace platform;

constexpr DWORD Bit(char letter) { return DWORD{1} << (letter - 'A'); }

TEST(Drives, SandboxHasDriveCOnlyAndItIsFixed) {
  fixtures::SandboxPrefix sandbox;
  EXPECT_EQ(GetLogicalDrives(), Bit('C'));
  EXPECT_EQ(GetDriveTypeA("C:\\"), DRIVE_FIXED);
}

TEST(Drives, TypesComeFromTheRegistry) {
  fixtures::SandboxPrefix sandbox;
  struct Case {
    char letter;
    const char* value;
    UINT type;
  };
  const Case cases[] = {
      {'D', "cdrom", DRIVE_CDROM}, {'E', "network", DRIVE_REMOTE}, {'F', "floppy", DRIVE_REMOVABLE},
      {'G', "hd", DRIVE_FIXED},    {'H', "", DRIVE_FIXED},         {'K', "ramdisk", DRIVE_RAMDISK},
  };
  DWORD expected = Bit('C');
  for (const Case& c : cases) {
    sandbox.AddDrive(c.letter, c.value);
    expected |= Bit(c.letter);
  }
  EXPECT_EQ(GetLogicalDrives(), expected);
  for (const Case& c : cases) {
    const std::string root = std::string(1, c.letter) + ":\\";
    EXPECT_EQ(GetDriveTypeA(root.c_str()), c.type) << root << " \"" << c.value << "\"";
  }
}

TEST(Drives, RootsAreTakenInEveryForm) {
  fixtures::SandboxPrefix sandbox;
  sandbox.AddDrive('D', "cdrom");
  struct Case {
    const char* root;
    UINT type;
  };
  const Case cases[] = {
      {"D:\\", DRIVE_CDROM},
      {"d:\\", DRIVE_CDROM},
      {"D:/", DRIVE_CDROM},
      {"D:", DRIVE_CDROM},
      {"D:\\folder", DRIVE_NO_ROOT_DIR},
      {"D:\\\\", DRIVE_NO_ROOT_DIR},
      {"Z:\\", DRIVE_NO_ROOT_DIR},
      {"", DRIVE_NO_ROOT_DIR},
      {"1:\\", DRIVE_NO_ROOT_DIR},
      {"D", DRIVE_NO_ROOT_DIR},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetDriveTypeA(c.root), c.type) << '"' << c.root << '"';
  }
  EXPECT_EQ(GetDriveTypeA(nullptr), DRIVE_NO_ROOT_DIR);
}

}  // namespace
