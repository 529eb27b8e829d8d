// The folder walk: order, start folders that cannot be listed, independence from the
// enumerator, links and mount points, and paths at the length limit.
#include "folders/walk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "folders/enumerator.h"
#include "platform/system.h"
#include "tests/fixtures/sandbox_prefix.h"
#include "tests/folders/long_paths.h"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// Global because the walk's callback takes just the folder and no context. It outlives the
// fixture, so SetUp empties it before each test.
Names visits;

// Returns the running number of the visit, so the result of one visit can be told apart from that
// of another.
int RecordVisit(const char* folder) {
  visits.emplace_back(folder);
  return static_cast<int>(visits.size());
}

class WalkTest : public ::testing::Test {
 protected:
  void SetUp() override { visits.clear(); }

  fixtures::SandboxPrefix box_;
};

TEST_F(WalkTest, PreOrderVisitsEveryRealFolderOnceDepthFirst) {
  box_.MakeFolder("C:\\w\\a\\x");
  box_.MakeFolder("C:\\w\\a\\y");
  box_.MakeFolder("C:\\w\\b");
  box_.MakeFolder("C:\\w\\.hidden");
  box_.WriteFile("C:\\w\\a\\file", "f");
  box_.WriteFile("C:\\w\\c.txt", "c");

  EXPECT_EQ(WalkFolderTree("C:\\w", RecordVisit, 0), 6);
  EXPECT_EQ(visits, (Names{"C:\\w", "C:\\w\\.hidden", "C:\\w\\a", "C:\\w\\a\\x", "C:\\w\\a\\y",
                           "C:\\w\\b"}));
}

TEST_F(WalkTest, PostOrderVisitsChildrenFirstAndReturnsTheStartFoldersVisit) {
  box_.MakeFolder("C:\\w\\a\\x");
  box_.MakeFolder("C:\\w\\b");

  EXPECT_EQ(WalkFolderTree("C:\\w", RecordVisit, 1), 4);
  EXPECT_EQ(visits, (Names{"C:\\w\\a\\x", "C:\\w\\a", "C:\\w\\b", "C:\\w"}));
}

TEST_F(WalkTest, DriveRootIsWalkedWithoutSeparator) {
  box_.MakeFolder("C:\\k");

  WalkFolderTree("C:", RecordVisit, 0);
  EXPECT_EQ(visits, (Names{"C:", "C:\\k", "C:\\windows"}));
}

TEST_F(WalkTest, FolderThatCannotBeListedIsStillVisited) {
  box_.WriteFile("C:\\plain.txt", "p");

  EXPECT_EQ(WalkFolderTree("C:\\missing", RecordVisit, 0), 1);
  // The list is not emptied between the two walks, so RecordVisit returns 2 here. The walk still
  // gives 1: in pre-order its result is the number of folders visited, not the callback's value.
  EXPECT_EQ(WalkFolderTree("C:\\plain.txt", RecordVisit, 0), 1);
  EXPECT_EQ(visits, (Names{"C:\\missing", "C:\\plain.txt"}));
}

Names listed;

// Uses the enumerator from inside the walk.
int ListFolders(const char* folder) {
  std::string pattern = std::string(folder) + "\\*.*";
  // Runs to the empty name so that the search is closed; left open, it would be continued at the
  // next visited folder instead of a new one starting with that folder's pattern.
  for (const char* name = NextFolderName(pattern.c_str()); name[0] != '\0';
       name = NextFolderName(pattern.c_str())) {
    listed.emplace_back(std::string(folder) + "|" + name);
  }
  return 0;
}

TEST_F(WalkTest, LeavesTheEnumeratorCursorAlone) {
  box_.MakeFolder("C:\\w\\a");
  box_.WriteFile("C:\\files\\one", "1");
  box_.WriteFile("C:\\files\\two", "2");
  listed.clear();

  // Leaves a search open across the walk. Were the walk to use the same cursor, the next call
  // would not give "two".
  ASSERT_STREQ(NextFileName("C:\\files\\*.*"), "one");
  EXPECT_EQ(WalkFolderTree("C:\\w", RecordVisit, 0), 2);
  EXPECT_STREQ(NextFileName("C:\\files\\*.*"), "two");
  EXPECT_STREQ(NextFileName("C:\\files\\*.*"), "");

  EXPECT_EQ(WalkFolderTree("C:\\w", ListFolders, 0), 2);
  EXPECT_EQ(listed, (Names{"C:\\w|.", "C:\\w|..", "C:\\w|a", "C:\\w\\a|.", "C:\\w\\a|.."}));
}

TEST_F(WalkTest, LinksAreNeitherVisitedNorDescended) {
  if (!fixtures::PosixEntriesCanBeMade()) GTEST_SKIP() << "only Linux makes such entries";
  box_.MakeFolder("C:\\loop\\inner");
  // Following this link would lead back to its own ancestor and repeat inner\back over and over.
  fs::create_directory_symlink(box_.Native("C:\\loop"), box_.Native("C:\\loop\\inner\\back"));
  box_.MakeFolder("C:\\elsewhere\\deep");
  fs::create_directory_symlink(box_.Native("C:\\elsewhere"), box_.Native("C:\\loop\\shortcut"));
  box_.WriteFile("C:\\target.txt", "t");
  fs::create_symlink(box_.Native("C:\\target.txt"), box_.Native("C:\\loop\\file-link"));
  fs::create_directory_symlink(box_.Native("C:\\gone"), box_.Native("C:\\loop\\dangling"));

  EXPECT_EQ(WalkFolderTree("C:\\loop", RecordVisit, 0), 2);
  EXPECT_EQ(visits, (Names{"C:\\loop", "C:\\loop\\inner"}));

  visits.clear();
  EXPECT_EQ(WalkFolderTree("C:\\loop", RecordVisit, 1), 2);
  EXPECT_EQ(visits, (Names{"C:\\loop\\inner", "C:\\loop"}));
}

// The walk asks only for folders, yet what no Windows path can name is reported as a
// search of every entry reports it, a file as a folder, and nothing else is.
TEST_F(WalkTest, NamesThatCannotBeNamedAreReportedFilesIncluded) {
  if (!fixtures::PosixEntriesCanBeMade()) GTEST_SKIP() << "only Linux makes such entries";
  const fs::path top = box_.MakeFolder("C:\\odd");
  box_.MakeFolder("C:\\odd\\plain");
  box_.WriteFile("C:\\odd\\plain\\file.txt", "");
  std::ofstream(top / "plain" / "a\\b") << "";
  fs::create_directories(top / "c*d" / "below");

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(WalkFolderTree("C:\\odd", RecordVisit, 0), 2);
  const std::string reported = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(visits, (Names{"C:\\odd", "C:\\odd\\plain"}));
  EXPECT_NE(reported.find("passed over " + (top / "c*d").string() + ": "), std::string::npos);
  EXPECT_NE(reported.find("passed over " + (top / "plain" / "a\\b").string() + ": "),
            std::string::npos);
  EXPECT_EQ(reported.find("file.txt"), std::string::npos);
}

// Looks for the marker file in each folder, as the scan does, and then makes a folder
// "made" in the folders named "a".
int LookAndMake(const char* folder) {
  RecordVisit(folder);
  const std::string path = folder;
  platform::GetFileAttributesA((path + "\\tolvanConfiguration.dll").c_str());
  if (path.size() >= 2 && path.compare(path.size() - 2, 2, "\\a") == 0) {
    platform::_mkdir((path + "\\made").c_str());
  }
  return 0;
}

// What a visit makes in its folder, after a lookup there, is listed by the walk that follows.
TEST_F(WalkTest, AFolderMadeByTheVisitIsWalked) {
  box_.MakeFolder("C:\\w\\a");
  box_.MakeFolder("C:\\w\\b\\a");

  EXPECT_EQ(WalkFolderTree("C:\\w", LookAndMake, 0), 6);
  EXPECT_EQ(visits, (Names{"C:\\w", "C:\\w\\a", "C:\\w\\a\\made", "C:\\w\\b", "C:\\w\\b\\a",
                           "C:\\w\\b\\a\\made"}));
}

fs::path lateFolder;

// Looks for the marker file in each folder, then makes a folder there behind the program's
// back, then looks up the walk's own folder: a lookup between the walk's two of the folder.
int LookMakeBehindAndLookAgain(const char* folder) {
  RecordVisit(folder);
  const std::string path = folder;
  platform::GetFileAttributesA((path + "\\tolvanConfiguration.dll").c_str());
  if (visits.size() == 2) fs::create_directory(lateFolder);
  platform::GetFileAttributesA("C:\\w");
  return 0;
}

// The stat of a folder taken by the lookup just before the walk lists it serves that listing
// only when no other lookup came between: a folder made meanwhile by another is then seen.
TEST_F(WalkTest, AFolderMadeByAnotherBetweenTwoLookupsIsWalked) {
  box_.MakeFolder("C:\\w\\a");
  lateFolder = box_.Native("C:\\w\\a") / "late";

  EXPECT_EQ(WalkFolderTree("C:\\w", LookMakeBehindAndLookAgain, 0), 3);
  EXPECT_EQ(visits, (Names{"C:\\w", "C:\\w\\a", "C:\\w\\a\\late"}));
}

TEST_F(WalkTest, ChildrenAtTheLengthLimitArePassedOverNotCut) {
  // A folder's search pattern is its path followed by four characters, and a Path holds
  // 259 characters.
  const std::string parent = testing_support::PathOfLength(200, 'n');
  struct Case {
    std::size_t childLength;
    bool visited;
  };
  // 255 + 4 = 259 still fits, 256 + 4 = 260 does not. A child of 259 would fit as a path by
  // itself, yet is passed over because its pattern does not.
  const Case cases[] = {{254, true},  {255, true},  {256, false},
                        {259, false}, {260, false}, {300, false}};
  Names expected = {parent};
  for (const Case& c : cases) {
    // The letter comes from the length, so the names differ: 254 gives u and 255 gives v, which
    // keeps the visited children in the order of the expected list.
    const std::string child =
        parent + "\\" +
        std::string(c.childLength - parent.size() - 1, static_cast<char>('a' + c.childLength % 26));
    // Even under the shortest child this path has 254 + 6 = 260 characters, so it is not expected
    // among the visits.
    box_.MakeFolder(child + "\\below");
    if (c.visited) expected.push_back(child);
  }

  WalkFolderTree(parent.c_str(), RecordVisit, 0);
  EXPECT_EQ(visits, expected);
}

}  // namespace
