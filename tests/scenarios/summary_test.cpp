// The summary's counts against the disk: each figure worked out from the destination's
// drive before and after the run and from the payload, over a table of destinations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/scenarios/scenario_harness.h"

namespace scenario {
namespace {

// The figures of a summary, from the transcript or from the disk.
struct Figures {
  std::uint64_t foldersCreated = 0;
  std::uint64_t filesNew = 0;
  std::uint64_t filesReplaced = 0;
  std::uint64_t filesSame = 0;
  std::uint64_t filesNotCopied = 0;
  std::uint64_t bytesCopied = 0;
  bool operator==(const Figures& other) const {
    return foldersCreated == other.foldersCreated && filesNew == other.filesNew &&
           filesReplaced == other.filesReplaced && filesSame == other.filesSame &&
           filesNotCopied == other.filesNotCopied && bytesCopied == other.bytesCopied;
  }
};

void PrintTo(const Figures& f, std::ostream* out) {
  *out << "{folders_created " << f.foldersCreated << ", files_new " << f.filesNew
       << ", files_replaced " << f.filesReplaced << ", files_same " << f.filesSame
       << ", files_not_copied " << f.filesNotCopied << ", bytes_copied " << f.bytesCopied << "}";
}

Figures FromSummary(const Event& summary) {
  const auto count = [&summary](const char* name) { return std::stoull(summary[name]); };
  return {count("folders_created"), count("files_new"),        count("files_replaced"),
          count("files_same"),      count("files_not_copied"), count("bytes_copied")};
}

// What the disk says the copy did: `before` and `after` are the destination's drive,
// `payload` what should have landed there, by the same relative paths. An entry of the
// payload that is not there as it should be was not copied; a file that is there was new
// where nothing stood before, the same where its bytes stood, and replaced otherwise.
Figures FromDisk(const Tree& before, const Tree& after, const Tree& payload) {
  Figures figures;
  for (const auto& [path, entry] : payload) {
    const auto landed = after.find(path);
    if (landed == after.end() || !(landed->second == entry)) {
      ++figures.filesNotCopied;
      continue;
    }
    if (entry.kind != Entry::kFile) continue;
    figures.bytesCopied += entry.size;
    const auto stood = before.find(path);
    if (stood == before.end()) {
      ++figures.filesNew;
    } else if (stood->second == entry) {
      ++figures.filesSame;
    } else {
      ++figures.filesReplaced;
    }
  }
  for (const auto& [path, entry] : after) {
    const auto stood = before.find(path);
    const bool wasFolder = stood != before.end() && stood->second.kind == Entry::kFolder;
    if (entry.kind == Entry::kFolder && !wasFolder) ++figures.foldersCreated;
  }
  return figures;
}

struct SummaryCase {
  const char* name;
  // The destination folder on E:, which the answers accept.
  const char* destination;
  std::vector<std::string> answers;
  // Readies the destination (a run before, the user's changes) before the run measured.
  std::function<void(Sandbox&)> prepare;
  // The figures the standard payload gives: 8 folders, 5 files of 1057 bytes.
  Figures expected;
};

void PrintTo(const SummaryCase& c, std::ostream* out) { *out << c.name; }

const std::vector<std::string> kAccept = {"yes", "ok"};

void InstallOnce(Sandbox& box) {
  EXPECT_EQ(box.Run(box.Answered(kAccept), {box.Native("E:\\Host")}).exitCode, 0);
}

const SummaryCase kCases[] = {
    {"AnEmptyDestination", "Host", kAccept, [](Sandbox&) {}, {8, 5, 0, 0, 0, 1057}},
    {"ADestinationThatDoesNotExistYet",
     "Fresh",
     {"yes", "ok E:\\Fresh", "yes"},
     [](Sandbox&) {},
     {9, 5, 0, 0, 0, 1057}},
    {"TheSameCopyAgain", "Host", kAccept, InstallOnce, {0, 0, 0, 5, 0, 1057}},
    {"AnOlderCopyWithSameAndDifferentFiles",
     "Host",
     kAccept,
     [](Sandbox& box) {
       InstallOnce(box);
       // Other bytes of the same size, which only a comparison of contents tells apart.
       box.Prefix().WriteFile("E:\\Host\\rp\\readme.txt", "rp README\n");
       box.Prefix().WriteFile("E:\\Host\\cblinks\\links.txt", "an older, longer list\n");
       fs::remove_all(box.Native("E:\\Host\\MyTOLVANCONFIGURATIONset\\nested"));
       fs::remove(box.Native("E:\\Host\\rp\\sub\\deep\\leaf.bin"));
     },
     {1, 2, 2, 1, 0, 1057}},
    // The read-only readme, the folder where links.txt goes, and the file where rp\sub goes
    // with the folder and the file below it: five entries not copied.
    {"FilesThatCannotBeCopied",
     "Host",
     kAccept,
     [](Sandbox& box) {
       const fs::path locked = box.Prefix().WriteFile("E:\\Host\\rp\\readme.txt", "old readme\n");
       fs::permissions(locked,
                       fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       box.Prefix().WriteFile("E:\\Host\\cblinks\\links.txt\\inside.txt", "the user's own\n");
       box.Prefix().WriteFile("E:\\Host\\rp\\sub", "a file where a folder goes\n");
     },
     {4, 2, 0, 0, 5, 34}},
};

class Summary : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(Summary, CountsWhatTheDiskShows) {
  const SummaryCase& c = GetParam();
  Sandbox box;
  box.Prefix().MakeInstallation("E:\\Host");
  box.Prefix().Register("E:\\Host");
  c.prepare(box);
  const std::string destination = std::string("E:\\") + c.destination;
  const Tree before = ReadTree(box.Native("E:\\"));

  const Outcome out = box.Run(box.Answered(c.answers), {box.Native(destination)});

  const Tree after = ReadTree(box.Native("E:\\"));
  const std::vector<Event> summaries = out.Of("summary");
  ASSERT_EQ(summaries.size(), 1u) << out.Log();
  const Figures counted = FromSummary(summaries[0]);
  EXPECT_EQ(counted, FromDisk(before, after, Under(c.destination, box.Payload()))) << out.Log();
  EXPECT_EQ(counted, c.expected) << out.Log();
  EXPECT_EQ(out.exitCode, c.expected.filesNotCopied == 0 ? 0 : 4) << out.Log();
  EXPECT_GE(std::stod(summaries[0]["seconds"]), 0.0);

  // One `copied` line for each file that landed, saying what the disk says stood there:
  // what the run changed can be told file by file.
  Figures listed;
  listed.foldersCreated = counted.foldersCreated;
  listed.filesNotCopied = counted.filesNotCopied;
  for (const Event& copied : out.Of("copied")) {
    std::string relative = copied["target"];
    ASSERT_TRUE(StartsWith(relative, "E:\\")) << relative;
    relative.erase(0, 3);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    ASSERT_EQ(after.count(relative), 1u) << relative;
    EXPECT_EQ(copied["size"], std::to_string(after.at(relative).size)) << relative;
    const auto stood = before.find(relative);
    const char* const found = stood == before.end()                 ? "new"
                              : stood->second == after.at(relative) ? "same"
                                                                    : "replace";
    EXPECT_EQ(copied["action"], found) << relative;
    std::uint64_t& count = stood == before.end()                 ? listed.filesNew
                           : stood->second == after.at(relative) ? listed.filesSame
                                                                 : listed.filesReplaced;
    ++count;
    listed.bytesCopied += after.at(relative).size;
  }
  EXPECT_EQ(listed, counted) << out.Log();
}

INSTANTIATE_TEST_SUITE_P(Destinations, Summary, ::testing::ValuesIn(kCases), CaseName());

}  // namespace
}  // namespace scenario
