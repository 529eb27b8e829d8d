// Other prefixes and the whole native file system: Wine's usual Z: maps "/", which holds
// every other user's prefix and this prefix's own drives once more; and a destination
// typed from the root of the current drive.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/scenarios/scenario_harness.h"

namespace scenario {
namespace {

// Cases print by name in test listings.
using scenario::operator<<;

constexpr char kSearching[] = "Searching for previous installation:\n";

enum class Mapping {
  kWholeFileSystem,  // the drive maps "/", as Wine's usual Z: does
  kSandboxRoot,      // the drive maps the folder holding the prefix, as a home drive would
};

struct ForeignCase {
  const char* name;
  char letter;
  Mapping mapping;
  bool otherPrefix;      // another user's prefix with an installation, below the drive
  bool ownInstallation;  // C:\Apps\Tintara in this prefix
  const char* proposed;
};

// Runs with a drive mapped to a folder outside the prefix, and ends a run at once should
// its scan search the drive of the whole file system.
class ForeignFolders : public ::testing::Test {
 protected:
  // Another user's prefix beside this one, with an installation on its C: registered in
  // its own WIN.INI.
  void MakeOtherPrefix() {
    const fs::path other = fs::canonical(box.Prefix().Root()) / "users" / "other" / ".wine";
    fs::create_directories(other / "dosdevices");
    fs::create_symlink("../drive_c", other / "dosdevices" / "c:");
    const fs::path host = other / "drive_c" / "Apps" / "Tintara";
    fs::create_directories(host / "lib");
    fs::create_directories(host / "resource");
    fs::create_directories(other / "drive_c" / "windows");
    WriteWhole(host / "tolvanConfiguration.dll", "another user's host\n");
    WriteWhole(other / "drive_c" / "windows" / "win.ini",
               "[kelvo]\r\nLocation=C:\\Apps\\Tintara\r\n");
  }

  // Maps drive `letter` to `mapping`'s folder.
  void MapDrive(char letter, Mapping mapping) {
    const fs::path target =
        mapping == Mapping::kWholeFileSystem ? fs::path("/") : fs::canonical(box.Prefix().Root());
    fs::create_directory_symlink(
        target, box.Prefix().Prefix() / "dosdevices" / (std::string(1, letter) + ":"));
  }

  // Runs the program; a status naming drive Z:, which maps the whole file system where it
  // is mapped at all, ends the run and the test before the scan could get far there.
  Outcome RunGuarded(const std::vector<std::string>& arguments,
                     const std::vector<fs::path>& writable) {
    const std::string searchedThere = std::string(kSearching) + "Z:";
    std::unique_ptr<Child> child = box.Start(arguments);
    const bool searched = child->WaitFor(
        [&] {
          return child->TranscriptHas([&](const Event& event) {
            return event.Is("status") && StartsWith(event["text"], searchedThere);
          });
        },
        std::chrono::seconds(120));
    if (searched) {
      child->Kill();
      ADD_FAILURE() << "the scan searched the whole file system";
    }
    return child->Finish(writable);
  }

  static void WriteWhole(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
  }

  // Expects that no status names another prefix, or this one through another drive.
  static void ExpectNoPrefixSearched(const Outcome& out) {
    for (const std::string& status : out.StatusTexts()) {
      EXPECT_EQ(status.find("users\\other"), std::string::npos) << status;
      EXPECT_EQ(status.find("\\prefix\\"), std::string::npos) << status;
    }
  }

  Sandbox box;
};

class ForeignPrefixes : public ForeignFolders, public ::testing::WithParamInterface<ForeignCase> {};

TEST_P(ForeignPrefixes, AreNeverSearchedNorWritten) {
  const ForeignCase& c = GetParam();
  const bool wholeFileSystem = c.mapping == Mapping::kWholeFileSystem;
  if (wholeFileSystem && box.UnderLauncher()) {
    GTEST_SKIP() << "on Windows no drive is the whole file system; Wine's own scan walks it";
  }
  if (c.otherPrefix) MakeOtherPrefix();
  if (c.ownInstallation) box.Prefix().MakeInstallation("C:\\Apps\\Tintara");
  MapDrive(c.letter, c.mapping);
  const fs::path destination = box.Native(c.proposed);

  const Outcome out = RunGuarded(box.Silent(), {destination});

  const std::vector<Event> dialogs = out.Dialogs("destination");
  ASSERT_EQ(dialogs.size(), 1u) << out.Log();
  EXPECT_EQ(dialogs[0]["proposed"], c.proposed);
  EXPECT_TRUE(out.Messages("Caution").empty()) << out.Log();
  ExpectNoPrefixSearched(out);
  if (c.ownInstallation) {
    ExpectInstalled(out);
    EXPECT_EQ(ReadTree(destination / "rp"), ReadTree(box.Media() / "rp"));
  } else {
    // No host product here: the question is answered No, and nothing is copied.
    EXPECT_EQ(out.exitCode, 2) << out.Log();
    EXPECT_TRUE(ReadTree(destination).empty());
  }
}

// The drive is not searched, but a destination typed on it is taken as on any drive.
TEST_F(ForeignFolders, APathTypedOnTheWholeFileSystemDriveIsInstalledInto) {
  if (box.UnderLauncher()) GTEST_SKIP() << "on Windows no drive is the whole file system";
  MakeOtherPrefix();
  box.Prefix().MakeInstallation("E:\\Host");
  MapDrive('z', Mapping::kWholeFileSystem);
  const fs::path host = fs::canonical(box.Native("E:\\Host"));
  std::string typed = "Z:" + host.string();
  std::replace(typed.begin(), typed.end(), '/', '\\');

  const Outcome out = RunGuarded(box.Silent({"--dir", typed}), {host});

  ExpectInstalled(out);
  const std::vector<Event> dialogs = out.Dialogs("destination");
  ASSERT_EQ(dialogs.size(), 1u) << out.Log();
  EXPECT_EQ(dialogs[0]["proposed"], "E:\\Host");
  EXPECT_EQ(dialogs[0]["accepted"], typed);
  EXPECT_EQ(ReadTree(host / "rp"), ReadTree(box.Media() / "rp"));
  ExpectNoPrefixSearched(out);
}

INSTANTIATE_TEST_SUITE_P(
    Scenario, ForeignPrefixes,
    ::testing::Values(ForeignCase{"WholeFileSystemWithoutAnInstallationOfItsOwn", 'z',
                                  Mapping::kWholeFileSystem, true, false, "C:\\kelvo"},
                      ForeignCase{"WholeFileSystemWithItsOwnInstallation", 'z',
                                  Mapping::kWholeFileSystem, true, true, "C:\\Apps\\Tintara"},
                      ForeignCase{"DriveHoldingThePrefixWithItsOwnInstallation", 'h',
                                  Mapping::kSandboxRoot, false, true, "C:\\Apps\\Tintara"}),
    CaseName());

// A destination typed with a backslash first lies on the current drive, the drive that
// holds the current folder (here the media folder on D:), never at the root of the native
// file system.
TEST(CurrentDriveRoot, ATypedPathFromTheRootLandsOnTheCurrentDrive) {
  constexpr char kLanding[] = "tci-landing-zone";
  if (fs::exists(fs::path("/") / kLanding)) GTEST_SKIP() << "/" << kLanding << " exists here";
  Sandbox box;
  const fs::path landing = box.Prefix().MakeFolder(std::string("D:\\") + kLanding);

  const Outcome out =
      box.Run(box.Answered({"yes", std::string("ok \\") + kLanding + "\\into", "yes"}), {landing},
              Launch::kFromMediaFolder);

  ExpectInstalled(out);
  const std::vector<Event> dialogs = out.Dialogs("destination");
  ASSERT_EQ(dialogs.size(), 1u) << out.Log();
  EXPECT_EQ(dialogs[0]["accepted"], std::string("\\") + kLanding + "\\into");
  EXPECT_EQ(ReadTree(landing / "into" / "rp"), ReadTree(box.Media() / "rp"));
  EXPECT_FALSE(fs::exists(fs::path("/") / kLanding));
}

}  // namespace
}  // namespace scenario
