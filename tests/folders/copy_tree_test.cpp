// Copying folder trees on either build: the folders recreated level by level and shown on
// the status line, and what stands in the way or does not fit recorded.
#include "folders/copy_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "folders/copy_failures.h"
#include "folders/copy_file.h"
#include "platform/system.h"
#include "tests/fixtures/left_replacement.h"
#include "tests/folders/copy_tree_fixture.h"
#include "tests/folders/long_paths.h"

namespace {

namespace fs = std::filesystem;
using copy_testing::CopyFolderTreeTest;
using copy_testing::FailureList;
using Texts = std::vector<std::string>;

TEST_F(CopyFolderTreeTest, NestedFoldersAreRecreatedAndEachIsShown) {
  Write("C:\\src\\top.txt", "top");
  Write("C:\\src\\a\\a.txt", "a");
  box_.MakeFolder("C:\\src\\a\\b");
  Write("C:\\src\\a\\b\\c\\c.txt", "c");
  Write("C:\\dst\\top.txt", "old and longer");

  CopyFolderTree(statusLine_, "C:\\src", "C:\\dst");

  EXPECT_EQ(StatusTexts(), (Texts{"Copying:\nC:\\src", "Copying:\nC:\\src\\a",
                                  "Copying:\nC:\\src\\a\\b", "Copying:\nC:\\src\\a\\b\\c"}));
  EXPECT_EQ(Read("C:\\dst\\top.txt"), "top");
  EXPECT_EQ(Read("C:\\dst\\a\\a.txt"), "a");
  EXPECT_EQ(NamesIn("C:\\dst\\a\\b"), Texts{"c"});
  EXPECT_EQ(Read("C:\\dst\\a\\b\\c\\c.txt"), "c");
  EXPECT_EQ(CopyFailureCount(), 0);
  EXPECT_TRUE(TemporaryFilesBelow(box_.Root()).empty());
}

// Depth first: a sub-folder is copied completely before its next sibling, and a folder's
// files before its sub-folders (a failure recorded for a file of the top folder comes
// between the top folder's status and its first sub-folder's).
TEST_F(CopyFolderTreeTest, FilesFirstThenEachSubFolderCompletely) {
  const fs::path readOnly = Write("C:\\dst\\top.txt", "old");
  fs::permissions(readOnly, fs::perms::owner_read);
  Write("C:\\src\\top.txt", "top");
  Write("C:\\src\\x\\one\\1.txt", "1");
  Write("C:\\src\\y\\two\\2.txt", "2");

  CopyFolderTree(statusLine_, "C:\\src", "C:\\dst");

  const Texts xFirst = {"Copying:\nC:\\src", "Copying:\nC:\\src\\x", "Copying:\nC:\\src\\x\\one",
                        "Copying:\nC:\\src\\y", "Copying:\nC:\\src\\y\\two"};
  const Texts yFirst = {"Copying:\nC:\\src", "Copying:\nC:\\src\\y", "Copying:\nC:\\src\\y\\two",
                        "Copying:\nC:\\src\\x", "Copying:\nC:\\src\\x\\one"};
  const Texts shown = StatusTexts();
  EXPECT_TRUE(shown == xFirst || shown == yFirst) << testing::PrintToString(shown);

  // The one failure, that of top.txt, comes right after the top folder's status.
  const std::vector<copy_testing::Event> events = Events();
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events[0].at("text"), "Copying:\nC:\\src");
  EXPECT_EQ(events[1].at("event"), "copy-failed");
  EXPECT_EQ(events[1].at("target"), "C:\\dst\\top.txt");
  EXPECT_EQ(events[2].at("event"), "status");
  EXPECT_EQ(Read("C:\\dst\\x\\one\\1.txt"), "1");
  EXPECT_EQ(Read("C:\\dst\\y\\two\\2.txt"), "2");
}

// The caller names a source it found; one gone by the time the copy begins is reported,
// never passed over in silence.
TEST_F(CopyFolderTreeTest, MissingSourceIsRecordedAndNothingMade) {
  CopyFolderTree(statusLine_, "C:\\nowhere", "C:\\dst");
  EXPECT_FALSE(Exists("C:\\dst"));
  EXPECT_TRUE(StatusTexts().empty());
  ASSERT_EQ(CopyFailureCount(), 1);
  const std::vector<copy_testing::Event> events = Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].at("source"), "C:\\nowhere");
  EXPECT_EQ(events[0].at("error").rfind("the folder cannot be found when its copy begins: ", 0), 0u)
      << events[0].at("error");
}

TEST_F(CopyFolderTreeTest, PlainFileSourceGivesAnEmptyFolder) {
  Write("C:\\file.txt", "content");
  CopyFolderTree(statusLine_, "C:\\file.txt", "C:\\dst");
  EXPECT_TRUE(fs::is_directory(box_.Native("C:\\dst")));
  EXPECT_TRUE(NamesIn("C:\\dst").empty());
  EXPECT_EQ(StatusTexts(), Texts{"Copying:\nC:\\file.txt"});
  EXPECT_EQ(CopyFailureCount(), 0);
}

TEST_F(CopyFolderTreeTest, WithoutAStatusLineNothingIsShown) {
  Write("C:\\src\\a\\f.txt", "f");
  CopyFolderTree(nullptr, "C:\\src", "C:\\dst");
  EXPECT_EQ(Read("C:\\dst\\a\\f.txt"), "f");
  EXPECT_TRUE(StatusTexts().empty());
}

// A folder standing where a file goes, and a file where a folder goes, are said as such.
TEST_F(CopyFolderTreeTest, WhatStandsInTheWayIsSaid) {
  Write("C:\\src\\f.txt", "f");
  Write("C:\\src\\sub\\g.txt", "g");
  Write("C:\\dst\\f.txt\\users.txt", "the user's");
  Write("C:\\dst\\sub", "the user's file");

  CopyFolderTree(statusLine_, "C:\\src", "C:\\dst");

  EXPECT_EQ(Read("C:\\dst\\f.txt\\users.txt"), "the user's");
  EXPECT_EQ(Read("C:\\dst\\sub"), "the user's file");
  const FailureList failures = SortedFailures();
  ASSERT_EQ(failures.size(), 3u);
  EXPECT_EQ(failures[0], std::make_pair(std::string("C:\\dst\\f.txt"),
                                        std::string("a folder stands where the file goes")));
  EXPECT_EQ(failures[1], std::make_pair(std::string("C:\\dst\\sub"),
                                        std::string("a file stands where the folder goes")));
  EXPECT_EQ(failures[2].first, "C:\\dst\\sub\\g.txt");
}

TEST_F(CopyFolderTreeTest, NonAsciiNamesAreCopied) {
  if (platform::Utf8ToSystemText("\xE6\x97\xA5") != "\xE6\x97\xA5") {
    GTEST_SKIP() << "the system code page cannot name these characters";
  }
  const std::string folder =
      "C:\\src\\Gr\xC3\xBC\xC3\x9F"
      "e \xE6\x97\xA5\xE6\x9C\xAC";
  const std::string file =
      "\xC3\x9Cn\xC3\xAF"
      "c\xC3\xB6"
      "d\xC3\xA9 \xE2\x80\x93 \xC2\xBD.txt";
  Write(folder + "\\" + file, "content");
  CopyFolderTree(statusLine_, "C:\\src", "C:\\dst");
  const std::string copied = "C:\\dst" + folder.substr(6);
  EXPECT_EQ(Read(copied + "\\" + file), "content");
  EXPECT_EQ(StatusTexts().back(), "Copying:\n" + folder);
  EXPECT_EQ(CopyFailureCount(), 0);
}

// The payload's own files named like replacement files are copied like any other, and
// the target's stay unless the payload replaces them.
TEST_F(CopyFolderTreeTest, PayloadFilesNamedLikeReplacementFilesAreCopied) {
  const std::string prefix = platform::kReplacementNamePrefix;
  for (const std::string& name : {std::string("f"), std::string("f.tci~"), prefix + "abc123"}) {
    Write("C:\\src\\" + name, "new " + name);
    Write("C:\\dst\\" + name, "old " + name);
  }
  Write("C:\\dst\\" + prefix + "users", "the user's own");
  CopyFolderTree(statusLine_, "C:\\src", "C:\\dst");
  for (const std::string& name : {std::string("f"), std::string("f.tci~"), prefix + "abc123"}) {
    EXPECT_EQ(Read("C:\\dst\\" + name), "new " + name);
  }
  EXPECT_EQ(Read("C:\\dst\\" + prefix + "users"), "the user's own");
  EXPECT_EQ(NamesIn("C:\\dst").size(), 4u);
  EXPECT_EQ(CopyFailureCount(), 0);
}

// What replacements of a killed run left in a target folder is removed as the copy
// comes in, and said; the user's files named alike stay, and so does what the payload
// itself brings under such a name.
TEST_F(CopyFolderTreeTest, WhatAKilledRunLeftIsRemovedAndSaid) {
  Write("C:\\src\\f.txt", "new");
  Write("C:\\src\\sub\\g.txt", "new");
  Write("C:\\dst\\f.txt", "old");
  const std::string left = fixtures::LeaveReplacementFile(box_, "C:\\dst", "ne");
  const std::string leftBelow = fixtures::LeaveReplacementFile(box_, "C:\\dst\\sub", "");
  ASSERT_FALSE(left.empty() || leftBelow.empty());
  Write("C:\\dst\\g.txt.tci~", "the user's");
  Write("C:\\src\\" + leftBelow, "the payload's own");

  CopyFolderTree(statusLine_, "C:\\src", "C:\\dst");

  EXPECT_EQ(NamesIn("C:\\dst"), (Texts{leftBelow, "f.txt", "g.txt.tci~", "sub"}));
  EXPECT_EQ(Read("C:\\dst\\" + leftBelow), "the payload's own");
  EXPECT_EQ(NamesIn("C:\\dst\\sub"), Texts{"g.txt"});
  Texts removed;
  for (copy_testing::Event& event : Events("leftover-removed")) removed.push_back(event["path"]);
  EXPECT_EQ(removed, (Texts{"C:\\dst\\" + left, "C:\\dst\\sub\\" + leftBelow}));
  EXPECT_EQ(CopyFailureCount(), 0);
}

// A target folder blocked by a plain file is recorded once; each file and folder meant
// for below it is recorded too, saying that file is in the way, and its sub-folders are
// still walked and shown.
TEST_F(CopyFolderTreeTest, TargetFolderThatCannotBeCreatedIsRecorded) {
  Write("C:\\src\\sub\\f.txt", "f");
  Write("C:\\src\\sub\\deeper\\g.txt", "g");
  Write("C:\\dst\\sub", "a plain file");

  CopyFolderTree(statusLine_, "C:\\src", "C:\\dst");

  EXPECT_EQ(Read("C:\\dst\\sub"), "a plain file");
  EXPECT_EQ(StatusTexts(), (Texts{"Copying:\nC:\\src", "Copying:\nC:\\src\\sub",
                                  "Copying:\nC:\\src\\sub\\deeper"}));
  const FailureList failures = Failures();
  ASSERT_EQ(failures.size(), 4u);
  const auto expectFailure = [&](std::size_t index, const char* target, const std::string& start) {
    EXPECT_EQ(failures[index].first, target);
    EXPECT_EQ(failures[index].second.rfind(start, 0), 0u) << failures[index].second;
  };
  const std::string below = "a file stands where its folder goes: C:\\dst\\sub";
  expectFailure(0, "C:\\dst\\sub", "a file stands where the folder goes");
  expectFailure(1, "C:\\dst\\sub\\f.txt", below);
  expectFailure(2, "C:\\dst\\sub\\deeper", below);
  expectFailure(3, "C:\\dst\\sub\\deeper\\g.txt", below);
  EXPECT_EQ(CopyFailureCount(), 4);
  EXPECT_TRUE(TemporaryFilesBelow(box_.Root()).empty());
}

// Entries whose source or target path would not fit in a Path are recorded with their
// whole paths and passed over; nothing is written under a cut name.
TEST_F(CopyFolderTreeTest, PathsThatDoNotFitAreRecordedNeverCut) {
  const std::string source = "C:\\src";
  const std::string target = "C:\\longer-target-folder";
  // Both fit below the source, not below the target.
  const std::string fileName = std::string(platform::MAX_PATH - 1 - source.size() - 1, 'f');
  const std::string folderName = std::string(240, 'g');
  Write(source + "\\" + fileName, "too long");
  Write(source + "\\" + folderName + "\\inner.txt", "too long");
  Write(source + "\\short.txt", "short");

  CopyFolderTree(statusLine_, source.c_str(), target.c_str());

  EXPECT_EQ(NamesIn(target), Texts{"short.txt"});
  EXPECT_EQ(SortedFailures(), (FailureList{{target + "\\" + fileName, "the path is too long"},
                                           {target + "\\" + folderName, "the path is too long"}}));
}

// A folder whose search pattern would not fit cannot be listed: it is recorded once.
TEST_F(CopyFolderTreeTest, FolderThatCannotBeListedIsRecordedOnce) {
  const std::string source = testing_support::PathOfLength(platform::MAX_PATH - 3, 's');
  box_.MakeFolder(source);
  CopyFolderTree(statusLine_, source.c_str(), "C:\\dst");
  EXPECT_TRUE(fs::is_directory(box_.Native("C:\\dst")));
  EXPECT_EQ(Failures(), (FailureList{{"C:\\dst", "the path is too long"}}));
  EXPECT_EQ(StatusTexts(), Texts{"Copying:\n" + source});
}

}  // namespace
