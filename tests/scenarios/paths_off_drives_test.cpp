// Paths as Wine presents them to the Windows program: a relative destination starts at the
// current folder as Wine names it, on a drive or on none, and media on no drive is named
// one way, below Wine's name of the native root, in everything the run shows.
#include <string>
#include <vector>

#include "tests/scenarios/scenario_harness.h"

namespace scenario {
namespace {

struct RelativeCase {
  const char* name;
  const char* current;  // a Windows path, or empty: the sandbox's folder, on no drive
  // The text answered to the destination dialog after "ok ", expected back unchanged as the
  // accepted value.
  const char* typed;
  const char* landing;  // a Windows path, or relative to the sandbox's folder
};

class RelativeDestinations : public ::testing::TestWithParam<RelativeCase> {
 protected:
  // Built anew for each case, so the current folder set by one case never reaches another.
  Sandbox box;
};

TEST_P(RelativeDestinations, LandWhereWineResolvesThem) {
  const RelativeCase& c = GetParam();
  // Two levels deep, so that "..\Host" climbs to outside/Host and still lands inside the sandbox.
  const fs::path outside = fs::canonical(box.Prefix().Root()) / "outside" / "current";
  fs::create_directories(outside);
  const std::string current = c.current;
  // Must come before Run: the folder applies only to later starts, and only with the default
  // launch by full path.
  box.StartIn(current.empty() ? outside : box.Prefix().MakeFolder(current));
  const std::string landing = c.landing;
  // A colon as second character marks a Windows path: "E:\Host" goes through the drive mapping,
  // while "outside/Host" is joined to the sandbox's root.
  const fs::path folder = landing.size() > 1 && landing[1] == ':'
                              ? box.Native(landing)
                              : fs::canonical(box.Prefix().Root()) / landing;

  // The expected landing is the only writable folder, so files that land anywhere else fail the
  // run's own check.
  const Outcome out = box.Run(box.Answered({"yes", std::string("ok ") + c.typed, "yes"}), {folder});

  ExpectInstalled(out);
  const std::vector<Event> dialogs = out.Dialogs("destination");
  ASSERT_EQ(dialogs.size(), 1u) << out.Log();
  EXPECT_EQ(dialogs[0]["accepted"], c.typed);
  EXPECT_EQ(ReadTree(folder), box.Payload());
}

INSTANTIATE_TEST_SUITE_P(
    Scenario, RelativeDestinations,
    ::testing::Values(
        RelativeCase{"OnADrive", "C:\\some\\folder", "Host", "C:\\some\\folder\\Host"},
        RelativeCase{"UpOnADrive", "C:\\some\\folder", "..\\Host", "C:\\some\\Host"},
        RelativeCase{"NotAboveTheDrivesRoot", "E:\\some", "..\\..\\Host", "E:\\Host"},
        RelativeCase{"FromTheCurrentDrivesRoot", "C:\\some\\folder", "\\Host", "C:\\Host"},
        RelativeCase{"OnTheCurrentDrive", "C:\\some\\folder", "C:Host", "C:\\some\\folder\\Host"},
        RelativeCase{"OnAnotherDrive", "C:\\some\\folder", "E:Host", "E:\\Host"},
        RelativeCase{"OnNoDrive", "", "Host", "outside/current/Host"},
        RelativeCase{"UpOnNoDrive", "", "..\\Host", "outside/Host"},
        RelativeCase{"DriveRelativeFromNoDrive", "", "E:Host", "E:\\Host"}),
    CaseName());

// ---- Media on no drive -----------------------------------------------------------------

class MediaOnNoDrive : public ::testing::Test {
 protected:
  std::string MediaName() const { return WineNameOfNativeFolder(box.Media()); }

  Sandbox box{kMediaOnNoDrive};
};

TEST_F(MediaOnNoDrive, IsNamedOneWayInStatusAndFailures) {
  const fs::path locked = box.Prefix().WriteFile("E:\\Host\\rp\\readme.txt", "old readme\n");
  // Without write permission this one file cannot be replaced, which gives the run its single copy
  // failure.
  fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  const Outcome out =
      box.Run(box.Answered({"yes", "ok E:\\Host", "yes"}), {box.Native("E:\\Host")});

  EXPECT_EQ(out.exitCode, 4) << out.Log();
  std::vector<std::string> copying;
  for (const Event& status : out.Of("status")) {
    // "Copying:\n" is 9 characters, so substr(9) leaves the folder. The raw text is read because
    // StatusTexts() would turn slashes into backslashes and hide a wrongly written name.
    if (StartsWith(status["text"], "Copying:\n")) copying.push_back(status["text"].substr(9));
  }
  ASSERT_FALSE(copying.empty()) << out.Log();
  EXPECT_EQ(copying.front(), MediaName() + "\\rp");
  for (const std::string& folder : copying) EXPECT_TRUE(StartsWith(folder, MediaName() + "\\"));
  const std::vector<Event> failures = out.Of("copy-failed");
  ASSERT_EQ(failures.size(), 1u) << out.Log();
  EXPECT_EQ(failures[0]["source"], MediaName() + "\\rp\\readme.txt");
  const std::vector<Event> summaries = out.Of("summary");
  ASSERT_EQ(summaries.size(), 1u) << out.Log();
  EXPECT_EQ(summaries[0]["files_not_copied"], "1");
  Tree expected = box.Payload();
  expected["rp/readme.txt"] = FileEntry("old readme\n");
  // A landed path that the payload lacks gets a default entry of kind kOther from operator[], so a
  // stray file or folder fails the comparison.
  for (const auto& [path, entry] : ReadTree(box.Native("E:\\Host"))) {
    EXPECT_EQ(expected[path], entry) << path;
  }
}

TEST_F(MediaOnNoDrive, IsNamedOneWayInADryRun) {
  // No folder is writable here, so the run also fails if the dry run changes anything on a drive.
  const Outcome out = box.Run(box.Answered({"yes", "ok E:\\Host", "yes"}, {"--dry-run"}), {});

  EXPECT_EQ(out.exitCode, 0) << out.Log();
  const std::vector<Event> planned = out.Of("would-copy");
  // Without this, an empty plan would pass the loop below unchecked.
  ASSERT_FALSE(planned.empty()) << out.Log();
  for (const Event& event : planned) {
    EXPECT_TRUE(StartsWith(event["source"], MediaName() + "\\")) << event["source"];
  }
}

}  // namespace
}  // namespace scenario
