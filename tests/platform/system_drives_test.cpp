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
      {"D:\\", DRIVE_CDROM},       {"d:\\", DRIVE_CDROM},       {"D:/", DRIVE_CDROM},
      {"D:", DRIVE_CDROM},         {"Q:\\", DRIVE_NO_ROOT_DIR}, {"", DRIVE_NO_ROOT_DIR},
      {"1:\\", DRIVE_NO_ROOT_DIR},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetDriveTypeA(c.root), c.type) << '"' << c.root << '"';
  }
}

// What names no root, which the installer never passes: the Linux build finds no root
// there, where Wine answers for the drive a path lies on, the drive of a bare letter, and
// the current drive for none. Wine's usual Z: keeps its type there too: the sandbox cannot
// take it away while the test program lies on it.
TEST(Drives, WhatNamesNoRootIsTheSystemsOwnQuestion) {
  fixtures::SandboxPrefix sandbox;
  sandbox.AddDrive('D', "cdrom");
  struct Case {
    const char* root;
    UINT type;
  };
  const UINT current = fixtures::OnThisBuild(DRIVE_NO_ROOT_DIR, DRIVE_FIXED);
  const UINT belowD = fixtures::OnThisBuild(DRIVE_NO_ROOT_DIR, DRIVE_CDROM);
  const Case cases[] = {
      {"D:\\folder", belowD}, {"D:\\\\", belowD}, {"D", belowD},
      {"Z:\\", current},      {nullptr, current},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetDriveTypeA(c.root), c.type) << '"' << (c.root != nullptr ? c.root : "null") << '"';
  }
}

}  // namespace
