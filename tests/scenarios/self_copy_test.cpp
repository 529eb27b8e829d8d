// A destination that would copy the payload onto itself is refused before anything is
// written; one elsewhere in the installer folder is not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/scenarios/scenario_harness.h"

namespace scenario {
namespace {

// Cases print by name in test listings.
using scenario::operator<<;

struct SelfCase {
  const char* name;
  const char* typed;
  const char* linkedFolder;  // when set, E:\alias is made a link to this media sub-folder
};

class SelfCopy : public ::testing::TestWithParam<SelfCase> {
 protected:
  Sandbox box;
};

TEST_P(SelfCopy, IsRefusedWithThePayloadUnharmed) {
  const SelfCase& c = GetParam();
  if (c.linkedFolder != nullptr) {
    fs::create_symlink(box.Media() / c.linkedFolder, box.Native("E:\\") / "alias");
  }

  const Outcome out = box.Run(box.Answered({"yes", std::string("ok ") + c.typed, "yes"}), {});

  EXPECT_EQ(out.exitCode, 2) << out.Log();
  bool refused = false;
  for (const Event& warning : out.Messages("Warning")) {
    refused = refused || StartsWith(warning["text"], kSelfCopy);
  }
  EXPECT_TRUE(refused) << out.Log();
  EXPECT_TRUE(out.Messages("Congratulations").empty()) << out.Log();
  EXPECT_TRUE(out.Of("copy-failed").empty()) << out.Log();
}

INSTANTIATE_TEST_SUITE_P(
    Scenario, SelfCopy,
    ::testing::Values(SelfCase{"InstallerFolder", "D:\\media", nullptr},
                      SelfCase{"InstallerFolderInOtherLetterCase", "d:\\MEDIA", nullptr},
                      SelfCase{"PayloadFolder", "D:\\media\\rp", nullptr},
                      SelfCase{"InsideAPayloadFolder", "D:\\media\\rp\\sub", nullptr},
                      SelfCase{"ConfigurationFolder", "D:\\media\\TolvanConfigurations_A", nullptr},
                      SelfCase{"LinkToTheInstallerFolder", "E:\\alias", "."},
                      SelfCase{"LinkToAPayloadFolder", "E:\\alias", "rp"}),
    CaseName());

TEST(SelfCopyBoundary, FolderOfTheInstallerOutsideThePayloadIsAllowed) {
  Sandbox box;
  const fs::path docs = box.Media() / "docs";

  const Outcome out = box.Run(box.Answered({"yes", "ok D:\\media\\docs", "yes"}), {docs});

  ExpectInstalled(out);
  EXPECT_EQ(ReadTree(docs),
            Merged({{"manual.txt", FileEntry("not part of the payload\n")}}, box.Payload()));
}

}  // namespace
}  // namespace scenario
