// The shared directory cursor: draining, continuing with another pattern, restarting, and
// the files-only and folders-only views.
#include "folders/enumerator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fixtures/sandbox_prefix.h"

namespace {

using Names = std::vector<std::string>;

// Calls `next` with `pattern` until it returns the empty name, which closes the cursor.
Names Drain(const char* (*next)(const char*), const char* pattern) {
  Names names;
  // The end is an empty name, not a null pointer. Each name is copied into a string before the
  // next call, so the list does not depend on what the returned pointer shows later.
  for (const char* name = next(pattern); name[0] != '\0'; name = next(pattern)) {
    names.emplace_back(name);
  }
  return names;
}

// The cursor outlives each call and is not part of the fixture, so every test here runs its last
// search down to the empty name. A search left open would carry over into the next test in the
// same process.
class EnumeratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.MakeFolder("C:\\mixed\\alpha");
    box_.WriteFile("C:\\mixed\\beta.txt", "b");
    box_.MakeFolder("C:\\mixed\\gamma");
    box_.WriteFile("C:\\mixed\\delta.txt", "d");
    box_.WriteFile("C:\\other\\only.txt", "o");
    box_.MakeFolder("C:\\empty");
  }

  fixtures::SandboxPrefix box_;
};

TEST_F(EnumeratorTest, ViewsListOnlyTheirKindInSearchOrder) {
  EXPECT_EQ(Drain(NextFolderName, "C:\\mixed\\*.*"), (Names{".", "..", "alpha", "gamma"}));
  EXPECT_EQ(Drain(NextFileName, "C:\\mixed\\*.*"), (Names{"beta.txt", "delta.txt"}));
}

TEST_F(EnumeratorTest, OnlyTheLowestBitOfTheModeCounts) {
  // 5 is binary 101, so its lowest bit is set and folders are listed; 0 leaves that bit clear and
  // gives files.
  const auto foldersByOddMode = [](const char* pattern) { return NextEntry(pattern, 5); };
  const auto filesByEvenMode = [](const char* pattern) { return NextEntry(pattern, 0); };
  EXPECT_EQ(Drain(foldersByOddMode, "C:\\mixed\\*.*"), (Names{".", "..", "alpha", "gamma"}));
  EXPECT_EQ(Drain(filesByEvenMode, "C:\\mixed\\*.*"), (Names{"beta.txt", "delta.txt"}));
}

TEST_F(EnumeratorTest, FolderWithOnlyDotEntries) {
  EXPECT_EQ(Drain(NextFolderName, "C:\\empty\\*.*"), (Names{".", ".."}));
  EXPECT_STREQ(NextFileName("C:\\empty\\*.*"), "");
  // That empty name closed the search: the next call starts one with its own pattern.
  EXPECT_STREQ(NextFileName("C:\\other\\*.*"), "only.txt");
  EXPECT_STREQ(NextFileName("C:\\other\\*.*"), "");
}

TEST_F(EnumeratorTest, OpenEnumerationIgnoresAnotherPattern) {
  EXPECT_STREQ(NextFileName("C:\\mixed\\*.*"), "beta.txt");
  // The search in C:\mixed is still open, so this pattern goes unused until the empty name has
  // closed it.
  EXPECT_STREQ(NextFileName("C:\\other\\*.*"), "delta.txt");
  EXPECT_STREQ(NextFileName("C:\\other\\*.*"), "");
  EXPECT_STREQ(NextFileName("C:\\other\\*.*"), "only.txt");
  EXPECT_STREQ(NextFileName("C:\\other\\*.*"), "");
}

TEST_F(EnumeratorTest, ViewsShareOneCursor) {
  // The cursor passes .. and alpha on the way to beta.txt, then delta.txt on the way to gamma.
  // Nothing is left after that, so the last call gives the empty name although delta.txt was never
  // returned.
  EXPECT_STREQ(NextFolderName("C:\\mixed\\*.*"), ".");
  EXPECT_STREQ(NextFileName("C:\\mixed\\*.*"), "beta.txt");
  EXPECT_STREQ(NextFolderName("C:\\mixed\\*.*"), "gamma");
  EXPECT_STREQ(NextFileName("C:\\mixed\\*.*"), "");
}

TEST_F(EnumeratorTest, RestartsAfterDraining) {
  const Names first = Drain(NextFolderName, "C:\\mixed\\*.*");
  EXPECT_EQ(Drain(NextFolderName, "C:\\mixed\\*.*"), first);
  EXPECT_EQ(Drain(NextFolderName, "C:\\other\\*.*"), (Names{".", ".."}));
}

TEST_F(EnumeratorTest, PatternMatchingNothingLeavesNoSearchOpen) {
  EXPECT_STREQ(NextFileName("C:\\mixed\\*.none"), "");
  EXPECT_STREQ(NextFileName("C:\\missing\\*.*"), "");
  EXPECT_STREQ(NextFileName("C:\\other\\*.*"), "only.txt");
  EXPECT_STREQ(NextFileName("C:\\other\\*.*"), "");
}

TEST_F(EnumeratorTest, WildcardPatternSelectsBeforeTheView) {
  EXPECT_EQ(Drain(NextFileName, "C:\\mixed\\*.TXT"), (Names{"beta.txt", "delta.txt"}));
  EXPECT_EQ(Drain(NextFolderName, "C:\\mixed\\?amma"), (Names{"gamma"}));
  // b* matches beta.txt alone, which is a file, so the folder view has nothing to return.
  EXPECT_EQ(Drain(NextFolderName, "C:\\mixed\\b*"), Names{});
}

}  // namespace
