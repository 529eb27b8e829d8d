// Two installations into one folder tree at once: the second is refused before it writes
// anything, and the first completes with every file whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/scenarios/scenario_harness.h"

namespace scenario {
namespace {

using scenario::operator<<;

constexpr char kUnderWay[] = "Another installation is under way into the destination folder\n";

struct OverlapCase {
  const char* name;
  const char* second;  // the second run's destination; the first installs into E:\Apps\Host
};

class ConcurrentRuns : public ::testing::TestWithParam<OverlapCase> {};

// The first run is held stopped while it copies; the second runs to its end meanwhile.
TEST_P(ConcurrentRuns, TheSecondIsRefusedAndTheFirstCompletes) {
  Sandbox box;
  box.WriteMedia("rp/large.bin", Pattern(16u << 20, 3));
  box.Prefix().MakeInstallation("E:\\Apps\\Host");
  box.Prefix().Register("E:\\Apps\\Host");
  box.Prefix().MakeFolder("E:\\Apps\\Host\\rp");
  fs::create_directory_symlink(box.Native("E:\\Apps\\Host"), box.Native("E:\\ToHost"));
  const fs::path host = box.Native("E:\\Apps\\Host");

  std::unique_ptr<Child> first = box.Start(box.Silent());
  ASSERT_TRUE(first->StopWhen(
      [&] {
        return first->TranscriptHas([](const Event& event) {
          return event.Is("prompt") && event["text"] == "Copying files now.";
        });
      },
      std::chrono::seconds(60)))
      << "the first run did not reach its copy";

  const std::string secondLog = box.FilePath("L:\\second.jsonl");
  const Outcome second =
      box.Run({"--silent", "--dir", GetParam().second, "--force", "--log", secondLog},
              {box.Native("L:\\second.jsonl")});
  first->Resume();
  const Outcome out = first->Finish({host, box.Native("L:\\second.jsonl")});

  EXPECT_EQ(second.exitCode, 2) << second.Log();
  const std::vector<Event> refusals = second.Messages("Warning");
  ASSERT_EQ(refusals.size(), 1u) << second.Log();
  EXPECT_TRUE(StartsWith(refusals[0]["text"], kUnderWay)) << second.Log();
  EXPECT_TRUE(second.Of("copy-failed").empty()) << second.Log();

  ExpectInstalled(out);
  const Tree hostFiles = {{"tolvanConfiguration.dll", FileEntry("host")},
                          {"lib", FolderEntry()},
                          {"resource", FolderEntry()}};
  EXPECT_EQ(ReadTree(host), Merged(hostFiles, box.Payload()));
}

INSTANTIATE_TEST_SUITE_P(Scenario, ConcurrentRuns,
                         ::testing::Values(OverlapCase{"TheSameFolder", "E:\\Apps\\Host"},
                                           OverlapCase{"TheSameFolderThroughALink", "E:\\ToHost"},
                                           OverlapCase{"AFolderInsideIt", "E:\\Apps\\Host\\rp"},
                                           OverlapCase{"AFolderAboveIt", "E:\\Apps"}),
                         CaseName());

// Runs into folders apart from each other do not wait for one another.
TEST(ConcurrentRuns, IntoSeparateFoldersBothComplete) {
  Sandbox box;
  box.WriteMedia("rp/large.bin", Pattern(16u << 20, 4));
  box.Prefix().MakeInstallation("E:\\Apps\\Host");
  box.Prefix().Register("E:\\Apps\\Host");
  box.Prefix().MakeInstallation("E:\\Other");

  std::unique_ptr<Child> first = box.Start(box.Silent());
  ASSERT_TRUE(first->StopWhen(
      [&] {
        return first->TranscriptHas([](const Event& event) {
          return event.Is("prompt") && event["text"] == "Copying files now.";
        });
      },
      std::chrono::seconds(60)));

  const Outcome second =
      box.Run({"--silent", "--dir", "E:\\Other", "--log", box.FilePath("L:\\second.jsonl")},
              {box.Native("E:\\Other"), box.Native("L:\\second.jsonl")});
  first->Resume();
  const Outcome out = first->Finish(
      {box.Native("E:\\Apps\\Host"), box.Native("E:\\Other"), box.Native("L:\\second.jsonl")});

  ExpectInstalled(second);
  ExpectInstalled(out);
}

}  // namespace
}  // namespace scenario
