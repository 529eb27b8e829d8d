// Two installations into one folder tree at once: the second is refused before it writes
// anything, and the first completes with every file whole.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/scenarios/scenario_harness.h"

namespace scenario {
namespace {

using scenario::operator<<;

constexpr char kUnderWay[] = "Another installation is under way into the destination folder\n";

// A first run into the registered E:\Apps\Host, with a payload large enough to be caught
// copying, and a second run logging to L:\second.jsonl.
class TwoRuns : public ::testing::Test {
 protected:
  TwoRuns() : host(box.Native("E:\\Apps\\Host")) {
    box.WriteMedia("rp/large.bin", Pattern(32u << 20, 3));
    box.Prefix().MakeInstallation("E:\\Apps\\Host");
    box.Prefix().Register("E:\\Apps\\Host");
  }

  // Starts the first run and holds it stopped once it copies, so that it holds its
  // destination while the second runs.
  std::unique_ptr<Child> StartFirstAndHoldItCopying() {
    std::unique_ptr<Child> first = box.Start(box.Silent());
    const bool copying = first->StopWhen(
        [&] {
          return first->TranscriptHas([](const Event& event) {
            return event.Is("prompt") && event["text"] == "Copying files now.";
          });
        },
        std::chrono::seconds(60));
    EXPECT_TRUE(copying) << "the first run did not reach its copy";
    return first;
  }

  // The second run, --silent into `destination`, to its end; it may write only there.
  Outcome RunSecond(const std::string& destination, const std::vector<fs::path>& writable) {
    std::vector<fs::path> allowed = writable;
    allowed.push_back(box.Native("L:\\second.jsonl"));
    return box.Run(
        {"--silent", "--dir", destination, "--force", "--log", box.FilePath("L:\\second.jsonl")},
        allowed);
  }

  // Lets the first run go on to its end and expects it installed whole.
  void ExpectFirstInstalled(Child& first, const std::vector<fs::path>& writtenBySecond) {
    first.Resume();
    std::vector<fs::path> writable = writtenBySecond;
    writable.push_back(host);
    writable.push_back(box.Native("L:\\second.jsonl"));
    const Outcome out = first.Finish(writable);
    ExpectInstalled(out);
    const Tree hostFiles = {{"tolvanConfiguration.dll", FileEntry("host")},
                            {"lib", FolderEntry()},
                            {"resource", FolderEntry()}};
    EXPECT_EQ(ReadTree(host), Merged(hostFiles, box.Payload()));
  }

  Sandbox box;
  fs::path host;
};

struct OverlapCase {
  const char* name;
  const char* second;  // the second run's destination
};

class Overlapping : public TwoRuns, public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(Overlapping, TheSecondIsRefusedAndTheFirstCompletes) {
  box.Prefix().MakeFolder("E:\\Apps\\Host\\rp");
  fs::create_directory_symlink(host, box.Native("E:\\ToHost"));
  std::unique_ptr<Child> first = StartFirstAndHoldItCopying();

  const Outcome second = RunSecond(GetParam().second, {});

  EXPECT_EQ(second.exitCode, 2) << second.Log();
  const std::vector<Event> refusals = second.Messages("Warning");
  ASSERT_EQ(refusals.size(), 1u) << second.Log();
  EXPECT_TRUE(StartsWith(refusals[0]["text"], kUnderWay)) << second.Log();
  EXPECT_TRUE(second.Of("copy-failed").empty()) << second.Log();
  ExpectFirstInstalled(*first, {});
}

INSTANTIATE_TEST_SUITE_P(Scenario, Overlapping,
                         ::testing::Values(OverlapCase{"TheSameFolder", "E:\\Apps\\Host"},
                                           OverlapCase{"TheSameFolderThroughALink", "E:\\ToHost"},
                                           OverlapCase{"AFolderInsideIt", "E:\\Apps\\Host\\rp"},
                                           OverlapCase{"AFolderAboveIt", "E:\\Apps"}),
                         CaseName());

// Runs into folders apart from each other do not keep one another out.
TEST_F(TwoRuns, IntoSeparateFoldersBothComplete) {
  box.Prefix().MakeInstallation("E:\\Other");
  std::unique_ptr<Child> first = StartFirstAndHoldItCopying();

  const Outcome second = RunSecond("E:\\Other", {box.Native("E:\\Other")});

  ExpectInstalled(second);
  ExpectFirstInstalled(*first, {box.Native("E:\\Other")});
}

}  // namespace
}  // namespace scenario
