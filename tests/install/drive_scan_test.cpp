// The lookup over the drives: counting, the candidate, the "Caution" box, the cursor, the
// status line, links and paths at the length limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "install/installation_lookup.h"
#include "install/status_line.h"
#include "platform/common/testing.h"
#include "platform/system.h"
#include "platform/ui.h"
#include "tests/fixtures/sandbox_prefix.h"
#include "tests/folders/long_paths.h"
#include "tests/install/recording_interface.h"

namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

constexpr char kCautionText[] = "This product is installed in multiple locations on your disk.";

class DriveScanTest : public ::testing::Test {
 protected:
  // Filled beforehand so that a test can tell a candidate left untouched from one that was emptied
  // or overwritten.
  void SetUp() override { FormatPath(candidate_, "%s", "left over"); }

  // The folders the status line showed, in order.
  Texts Searched() const {
    Texts folders;
    // The folder stands on the second line of the status text, so what follows this prefix is the
    // bare path.
    const std::string prefix = "Searching for previous installation:\n";
    for (const std::string& text : ui_.Recorded().statusTexts) {
      EXPECT_EQ(text.compare(0, prefix.size(), prefix), 0) << text;
      folders.push_back(text.substr(prefix.size()));
    }
    return folders;
  }

  // Checks every recorded box while counting, so a box with another caption, text or icon fails
  // the test instead of being passed over.
  int CautionBoxes() const {
    int shown = 0;
    for (const auto& message : ui_.Recorded().messages) {
      EXPECT_EQ(message.caption, "Caution");
      EXPECT_EQ(message.text, kCautionText);
      EXPECT_EQ(message.style, platform::MB_ICONWARNING);
      ++shown;
    }
    return shown;
  }

  fixtures::SandboxPrefix box_;
  testing_support::RecordingInterface ui_;
  Path candidate_;
};

TEST_F(DriveScanTest, CountsEveryInstallationOnEveryFixedDrive) {
  box_.MakeInstallation("C:\\Program Files\\Tintara");
  box_.MakeInstallation("C:\\zz\\deep\\down\\Pressona");
  box_.AddDrive('A', "floppy");
  box_.MakeInstallation("A:\\floppy");
  box_.AddDrive('D', "cdrom");
  box_.MakeInstallation("D:\\disc");
  box_.AddDrive('E', "hd");
  box_.MakeInstallation("E:");
  box_.MakeInstallation("E:\\more\\Tintara");

  // Two on C: and two on E:; the floppy and the CD-ROM are not fixed drives and add nothing. A
  // drive's root is looked at before its folders, so E:\resource is the candidate, and one box
  // covers all four.
  EXPECT_EQ(LookUpInstallations(candidate_), 4);
  EXPECT_STREQ(candidate_, "E:\\resource");
  EXPECT_EQ(CautionBoxes(), 1);
}

TEST_F(DriveScanTest, CandidateIsTheFirstMatchOfTheLastDriveHoldingAny) {
  box_.MakeInstallation("C:\\b");
  box_.MakeInstallation("C:\\a\\inner");
  box_.AddDrive('E', "hd");
  box_.MakeInstallation("E:\\y");
  box_.MakeInstallation("E:\\x\\deeper\\still");
  box_.AddDrive('F', "hd");
  box_.MakeFolder("F:\\nothing\\here");

  EXPECT_EQ(LookUpInstallations(candidate_), 4);
  // Drive F: has no match and leaves the candidate of E: in place. There the scan goes all the way
  // down into E:\x before it turns to E:\y, although y was made first.
  EXPECT_STREQ(candidate_, "E:\\x\\deeper\\still\\resource");
  EXPECT_EQ(CautionBoxes(), 1);
}

TEST_F(DriveScanTest, OneDrivesScanReportsItsOwnMatches) {
  box_.MakeInstallation("C:\\one");
  box_.AddDrive('E', "hd");

  EXPECT_EQ(ScanDriveForInstallations("E:", candidate_), 0);
  // A drive without a match leaves the candidate alone; emptying it is up to
  // LookUpInstallations().
  EXPECT_STREQ(candidate_, "left over");
  EXPECT_EQ(ScanDriveForInstallations("C:", candidate_), 1);
  EXPECT_STREQ(candidate_, "C:\\one\\resource");
  // The count belongs to one call: the repeated scan gives 1 again, not a running total of 2.
  EXPECT_EQ(ScanDriveForInstallations("C:", candidate_), 1);
}

TEST_F(DriveScanTest, SingleOrNoInstallationShowsNoBox) {
  EXPECT_EQ(LookUpInstallations(candidate_), 0);
  // No "left over" any more: the lookup over all drives empties the candidate when it finds
  // nothing.
  EXPECT_STREQ(candidate_, "");

  box_.MakeInstallation("C:\\only");
  EXPECT_EQ(LookUpInstallations(candidate_), 1);
  EXPECT_STREQ(candidate_, "C:\\only\\resource");
  EXPECT_EQ(CautionBoxes(), 0);
}

TEST_F(DriveScanTest, RegisteredInstallationSkipsTheScan) {
  box_.MakeInstallation("C:\\registered");
  box_.MakeInstallation("C:\\other");
  box_.MakeInstallation("C:\\third");
  box_.Register("C:\\registered");

  EXPECT_EQ(LookUpInstallations(candidate_), 1);
  // A registered installation is reported by its tolvanConfiguration.dll, a scanned one by its
  // resource folder. Code that uses the candidate must cope with both endings.
  EXPECT_STREQ(candidate_, "C:\\registered\\tolvanConfiguration.dll");
  EXPECT_EQ(CautionBoxes(), 0);
  EXPECT_TRUE(ui_.Recorded().cursors.empty());
  EXPECT_TRUE(ui_.Recorded().statusTexts.empty());
}

TEST_F(DriveScanTest, RefusedRegistrationLeadsToTheScan) {
  // The resource folder is missing, so the registration is refused. The scan does not count this
  // folder either, which is why the result below is 1 and not 2.
  box_.MakeFolder("C:\\registered\\lib");
  box_.WriteFile("C:\\registered\\tolvanConfiguration.dll", "host");
  box_.MakeInstallation("C:\\found");
  box_.Register("C:\\registered");

  EXPECT_EQ(LookUpInstallations(candidate_), 1);
  EXPECT_STREQ(candidate_, "C:\\found\\resource");
}

TEST_F(DriveScanTest, WaitCursorIsShownThenRestored) {
  const platform::HCURSOR arrow = platform::LoadCursorA(nullptr, platform::IDC_ARROW);
  platform::SetCursor(arrow);
  // Setting the arrow above is recorded as well, so the comparison starts behind what was there
  // before the lookup.
  const std::size_t before = ui_.Recorded().cursors.size();

  LookUpInstallations(candidate_);
  const std::vector<platform::HCURSOR> set(ui_.Recorded().cursors.begin() + before,
                                           ui_.Recorded().cursors.end());
  EXPECT_EQ(set, (std::vector<platform::HCURSOR>{platform::LoadCursorA(nullptr, platform::IDC_WAIT),
                                                 arrow}));
}

TEST_F(DriveScanTest, NoFixedDriveFindsNothing) {
  // Gives the sandbox's C: another type, so that no fixed drive is left although both drives hold
  // an installation.
  box_.AddDrive('C', "cdrom");
  box_.AddDrive('E', "network");
  box_.MakeInstallation("C:\\kelvo");
  box_.MakeInstallation("E:\\kelvo");

  EXPECT_EQ(LookUpInstallations(candidate_), 0);
  EXPECT_STREQ(candidate_, "");
  EXPECT_TRUE(Searched().empty());
}

TEST_F(DriveScanTest, StatusLineShowsEveryFolderSearched) {
  box_.MakeFolder("C:\\a\\b");
  box_.MakeInstallation("C:\\k");
  box_.AddDrive('E', "hd");
  box_.MakeFolder("E:\\x");

  LookUpInstallations(candidate_);
  // The scan descends depth first, by name within a folder, and goes into an installation's own
  // lib and resource folders as well.
  EXPECT_EQ(Searched(), (Texts{"C:", "C:\\a", "C:\\a\\b", "C:\\k", "C:\\k\\lib", "C:\\k\\resource",
                               "C:\\windows", "E:", "E:\\x"}));
}

TEST_F(DriveScanTest, LinkedInstallationIsCountedOnce) {
  if (!fixtures::PosixEntriesCanBeMade()) GTEST_SKIP() << "only Linux makes such entries";
  box_.MakeInstallation("C:\\real\\Tintara");
  fs::create_directory_symlink(box_.Native("C:\\real\\Tintara"), box_.Native("C:\\shortcut"));
  // This link leads back to a folder above it, so a scan that followed links would go round in
  // circles.
  fs::create_directory_symlink(box_.Native("C:\\real"), box_.Native("C:\\real\\Tintara\\up"));
  // An installation off every drive, reached only through a link.
  const fs::path outside = box_.Root() / "outside";
  // These two folders and the host file make a full installation, so the count would rise to 2 if
  // the link to it were followed.
  fs::create_directories(outside / "lib");
  fs::create_directories(outside / "resource");
  std::ofstream(outside / "tolvanConfiguration.dll") << "host";
  fs::create_directory_symlink(outside, box_.Native("C:\\elsewhere"));

  EXPECT_EQ(LookUpInstallations(candidate_), 1);
  EXPECT_STREQ(candidate_, "C:\\real\\Tintara\\resource");
  EXPECT_EQ(CautionBoxes(), 0);
}

TEST_F(DriveScanTest, FolderBeyondTheLengthLimitIsPassedOverNotCut) {
  const std::string parent = testing_support::PathOfLength(230, 'q');
  // The parent's 230 characters, a backslash and 24 letters make 255, the longest folder still
  // searched; the one below has 25 letters and reaches 256.
  const std::string longest = parent + "\\" + std::string(255 - parent.size() - 1, 'v');
  const std::string beyond = parent + "\\" + std::string(256 - parent.size() - 1, 'w');
  box_.MakeFolder(longest);
  box_.MakeFolder(beyond);

  LookUpInstallations(candidate_);
  const Texts searched = Searched();
  EXPECT_NE(std::find(searched.begin(), searched.end(), longest), searched.end());
  for (const std::string& folder : searched) {
    EXPECT_LE(folder.size(), 255u) << folder;
    // A doubled "w" occurs just in the folder that is too long, so this also catches its name in a
    // shortened form.
    EXPECT_EQ(folder.find("ww"), std::string::npos) << folder;
  }
}

// Stops a scan of drive Z: before it lists anything there: called before every directory
// search, it takes Z: away as soon as the status line names it, so that a scan that would
// search the whole file system finds nothing there and is seen to have tried.
class DriveZTripwire {
 public:
  DriveZTripwire(const fixtures::SandboxPrefix& box, const testing_support::RecordingInterface& ui)
      : box_(box), ui_(ui) {
    // Set before the hook is installed, because Check() uses `active` without testing it. The
    // destructor goes the other way round: it puts the former hook back first and clears the
    // pointer after that.
    active = this;
    kept_ = platform::SetBusyHook(Check);
  }
  ~DriveZTripwire() {
    platform::SetBusyHook(kept_);
    active = nullptr;
  }
  // A copy would put the hook back and clear `active` a second time when destroyed.
  DriveZTripwire(const DriveZTripwire&) = delete;
  DriveZTripwire& operator=(const DriveZTripwire&) = delete;

  bool Tripped() const { return tripped_; }

 private:
  // The hook is a plain function without an object, so it reaches the tripwire through `active`;
  // one tripwire can exist at a time.
  static void Check() {
    const auto& texts = active->ui_.Recorded().statusTexts;
    // Looks at the latest status text only. The line break in front of "Z:" ties the match to the
    // start of the folder.
    if (active->tripped_ || texts.empty() || texts.back().find("\nZ:") == std::string::npos) {
      return;
    }
    active->tripped_ = true;
    // Removes the link itself and not the "/" it points to; the refresh then makes the system
    // notice that the drive is gone.
    fs::remove(active->box_.Prefix() / "dosdevices" / "z:");
    platform::RefreshSystemState();
  }

  static DriveZTripwire* active;
  const fixtures::SandboxPrefix& box_;
  const testing_support::RecordingInterface& ui_;
  platform::BusyHook kept_ = nullptr;
  bool tripped_ = false;
};

DriveZTripwire* DriveZTripwire::active = nullptr;

// Wine's usual Z: maps "/", which holds this prefix once more and every other user's.
TEST_F(DriveScanTest, TheDriveOfTheWholeFileSystemIsNotSearched) {
  if (!fixtures::PrefixIsMadeOfFiles())
    GTEST_SKIP() << "only the Linux build's prefix is made of files";
  box_.MakeInstallation("C:\\Apps\\Tintara");
  box_.AddDrive('E', "hd");
  box_.MakeFolder("E:\\data");
  fs::create_directory_symlink("/", box_.Prefix() / "dosdevices" / "z:");
  platform::RefreshSystemState();
  // Z: has to count as a fixed drive here. Otherwise its type alone would keep the scan away and
  // the test would prove nothing.
  ASSERT_EQ(platform::GetDriveTypeA("Z:\\"), platform::DRIVE_FIXED);
  // Created after Z: is in place and before the lookup, so that it watches the entire scan.
  const DriveZTripwire tripwire(box_, ui_);

  EXPECT_EQ(LookUpInstallations(candidate_), 1);
  EXPECT_FALSE(tripwire.Tripped()) << "the scan searched Z:";
  EXPECT_STREQ(candidate_, "C:\\Apps\\Tintara\\resource");
  EXPECT_EQ(CautionBoxes(), 0);
  EXPECT_EQ(Searched(), (Texts{"C:", "C:\\Apps", "C:\\Apps\\Tintara", "C:\\Apps\\Tintara\\lib",
                               "C:\\Apps\\Tintara\\resource", "C:\\windows", "E:", "E:\\data"}));
}

// A drive that holds the prefix's folder (as one mapping the home folder does) reaches
// the prefix's drives once more; the prefix's folder is in no listing, so each
// installation is counted once.
TEST_F(DriveScanTest, ADriveHoldingThePrefixCountsItsInstallationsOnce) {
  if (!fixtures::PrefixIsMadeOfFiles())
    GTEST_SKIP() << "only the Linux build's prefix is made of files";
  box_.MakeInstallation("C:\\Apps\\Tintara");
  fs::create_directory_symlink(box_.Root(), box_.Prefix() / "dosdevices" / "h:");
  // A second way to the prefix, by a link beside it, which must not be followed either.
  fs::create_directory_symlink(box_.Prefix(), box_.Root() / "wine-alias");
  platform::RefreshSystemState();

  EXPECT_EQ(LookUpInstallations(candidate_), 1);
  EXPECT_STREQ(candidate_, "C:\\Apps\\Tintara\\resource");
  EXPECT_EQ(CautionBoxes(), 0);
  // The count alone could be right by chance, so the searched paths are checked too: none may lead
  // through the prefix's folder.
  for (const std::string& folder : Searched()) {
    EXPECT_EQ(folder.find("prefix"), std::string::npos) << folder;
  }
}

}  // namespace
