// The dry run in the system services: folder creation answered as it would have been,
// with nothing made, and the folders so answered seen as there by the calls that look.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/system.h"
#include "tests/platform/system_files_fixture.h"

namespace {
namespace fs = std::filesystem;
using namespace platform;
using system_tests::FileCalls;

class DryRunCalls : public FileCalls {
 protected:
  DryRunCalls() { SetDryRun(TRUE); }
  ~DryRunCalls() override { SetDryRun(FALSE); }

  // The single entry FindFirstFileA gives for `path`, or INVALID_FILE_ATTRIBUTES.
  static DWORD FoundAttributes(const char* path, std::string* name = nullptr) {
    WIN32_FIND_DATAA entry{};
    const HANDLE search = FindFirstFileA(path, &entry);
    if (search == INVALID_HANDLE_VALUE) return INVALID_FILE_ATTRIBUTES;
    EXPECT_FALSE(FindNextFileA(search, &entry));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(search));
    if (name != nullptr) *name = entry.cFileName;
    return entry.dwFileAttributes;
  }
};

struct MakeCase {
  const char* name;
  const char* path;
  int result;
  int error;
};

class DryRunMake : public DryRunCalls, public ::testing::WithParamInterface<MakeCase> {};

// Answered as a real _mkdir would answer: one level only, never over an entry.
TEST_P(DryRunMake, AnswersAsTheRealCreation) {
  const MakeCase& c = GetParam();
  errno = 0;
  EXPECT_EQ(platform::_mkdir(c.path), c.result);
  if (c.result != 0) {
    EXPECT_EQ(errno, c.error);
  }
  EXPECT_FALSE(fs::exists(Native("C:\\Dir\\new")));
  EXPECT_FALSE(fs::exists(Native("C:\\fresh")));
}

const MakeCase kMakeCases[] = {
    {"NewFolderInAFolder", "C:\\Dir\\new", 0, 0},
    {"NewFolderAtADrivesRoot", "C:\\fresh", 0, 0},
    {"ForwardSlashes", "C:/Dir/new", 0, 0},
    {"ExistingFolder", "C:\\Dir", -1, EEXIST},
    {"ExistingFolderInAnotherLetterCase", "c:\\DIR", -1, EEXIST},
    {"ExistingFile", "C:\\Dir\\old.txt", -1, EEXIST},
    {"FolderAboveMissing", "C:\\missing\\new", -1, ENOENT},
    {"FileAbove", "C:\\Dir\\old.txt\\new", -1, ENOTDIR},
};
INSTANTIATE_TEST_SUITE_P(Paths, DryRunMake, ::testing::ValuesIn(kMakeCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(DryRunCalls, AnAnsweredFolderIsThereForTheCallsThatLookAndHoldsOneLevelMore) {
  ASSERT_EQ(platform::_mkdir("C:\\Dir\\new"), 0);
  std::string name;
  EXPECT_EQ(FoundAttributes("c:\\dir\\NEW", &name), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(name, "NEW");
  EXPECT_EQ(FoundAttributes("C:\\Dir\\new\\"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesA("C:/Dir/new/"), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(platform::_access("C:\\Dir\\new", 0), 0);
  // Nothing is inside it, and a folder in it can be answered for in turn.
  EXPECT_EQ(GetFileAttributesA("C:\\Dir\\new\\file.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(platform::_mkdir("C:\\Dir\\new"), -1);
  EXPECT_EQ(platform::_mkdir("C:\\Dir\\new\\deeper"), 0);
  EXPECT_EQ(GetFileAttributesA("C:\\Dir\\new\\deeper"), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_FALSE(fs::exists(Native("C:\\Dir\\new")));
}

TEST_F(DryRunCalls, EndingTheDryRunForgetsItsFolders) {
  ASSERT_EQ(platform::_mkdir("C:\\Dir\\new"), 0);
  SetDryRun(FALSE);
  EXPECT_EQ(GetFileAttributesA("C:\\Dir\\new"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(FoundAttributes("C:\\Dir\\new"), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(platform::_access("C:\\Dir\\new", 0), 0);
}

}  // namespace
