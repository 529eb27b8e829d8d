// A Wine prefix that is not there is named at once, with the fatal status, before any
// question is asked and before anything is read or written on a drive.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/scenarios/scenario_harness.h"

namespace scenario {
namespace {

using scenario::operator<<;

struct PrefixCase {
  const char* name;
  const char* prefix;   // the folder WINEPREFIX names, below the sandbox; "" for none
  const char* missing;  // the end of the box's text: what is wrong with the prefix
  bool answered;        // run with --answers rather than --silent
};

class MissingPrefix : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(MissingPrefix, IsNamedAtOnceWithTheFatalStatus) {
  Sandbox box;
  if (box.UnderLauncher()) {
    GTEST_SKIP() << "the Windows program runs inside the prefix Wine makes for it, which it "
                    "never names";
  }
  box.Prefix().MakeInstallation("E:\\Host");
  box.Prefix().Register("E:\\Host");
  const fs::path root = fs::canonical(box.Prefix().Root());
  fs::create_directories(root / "bare");
  std::ofstream(root / "plain") << "a file\n";
  const std::string named = GetParam().prefix;
  box.PointWinePrefixAt(named.empty() ? fs::path() : root / named);
  const fs::path expected = named.empty() ? root / "home" / ".wine" : root / named;

  const Outcome out =
      box.Run(GetParam().answered ? box.Answered({"yes", "ok"}) : box.Silent({"--force"}), {});

  EXPECT_EQ(out.exitCode, 3) << out.Log();
  const std::vector<Event> boxes = out.Messages("Error");
  ASSERT_EQ(boxes.size(), 1u) << out.Log();
  EXPECT_EQ(boxes[0]["text"], "The Wine prefix\n" + expected.string() + "\n" + GetParam().missing +
                                  "\n\nNothing was copied.");
  EXPECT_EQ(out.Of("message").size(), 1u) << out.Log();
  EXPECT_TRUE(out.Of("dialog").empty()) << out.Log();
  EXPECT_NE(out.errors.find(expected.string()), std::string::npos) << out.errors;
}

INSTANTIATE_TEST_SUITE_P(
    Scenario, MissingPrefix,
    ::testing::Values(PrefixCase{"ThatDoesNotExist", "gone", "does not exist.", false},
                      PrefixCase{"ThatDoesNotExistAnswered", "gone", "does not exist.", true},
                      PrefixCase{"ThatIsAFile", "plain", "is not a folder.", false},
                      PrefixCase{"WithoutDosdevices", "bare",
                                 "holds no dosdevices folder, so it has no drives.", false},
                      PrefixCase{"TheDefaultThatDoesNotExist", "", "does not exist.", false}),
    CaseName());

}  // namespace
}  // namespace scenario
