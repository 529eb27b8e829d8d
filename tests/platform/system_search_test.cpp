// The directory search: patterns, letter case, "." and "..", roots, trailing separators,
// the order of entries, attributes of links and mount points, and names it passes over.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/common/testing.h"
#include "platform/system.h"
#include "tests/fixtures/sandbox_prefix.h"
#include "tests/platform/system_test_support.h"

namespace {
namespace fs = std::filesystem;
using namespace platform;
using system_tests::Listed;
using system_tests::Names;
using system_tests::Search;
using Strings = std::vector<std::string>;

// Attributes are compared as whole values, not tested bit by bit, so an ordinary file has to
// report exactly this. Further bits are OR-ed on where expected, as in kFile |
// FILE_ATTRIBUTE_READONLY.
constexpr DWORD kFile = FILE_ATTRIBUTE_ARCHIVE;
constexpr DWORD kFolder = FILE_ATTRIBUTE_DIRECTORY;
constexpr DWORD kLink = FILE_ATTRIBUTE_REPARSE_POINT;
// ERROR_CANT_RESOLVE_FILENAME: a loop of links.
constexpr DWORD kCannotResolveName = 1921;

// Each test gets a fresh sandbox with the same small tree on C:, and may add folders of its own
// beside it. The expected lists depend on this tree: another entry in C:\Top changes `everything`
// and the count of 9 in the length test, and another folder in the root changes the root listings.
class DirectorySearch : public ::testing::Test {
 protected:
  DirectorySearch() {
    for (const char* file : {"alpha.txt", "Beta.TXT", "gamma", ".hidden", "x.y.z", "_under"}) {
      sandbox_.WriteFile(std::string("C:\\Top\\") + file, "");
    }
    sandbox_.MakeFolder("C:\\Top\\Delta");
    sandbox_.MakeFolder("C:\\Empty");
  }

  fixtures::SandboxPrefix sandbox_;
};

// Each listing is compared as an ordered vector, so a case fails on a wrong order as well as on a
// missing or extra name. In ASCII '_' is 0x5F, 'X' 0x58 and 'x' 0x78, so "_under" comes last only
// if letters are folded to upper case.
TEST_F(DirectorySearch, PatternsMatchWithWindowsRules) {
  // Letters compare in upper case, so '_' sorts after them, as on Windows' file systems.
  const Strings everything = {".",     "..",    ".hidden", "alpha.txt", "Beta.TXT",
                              "Delta", "gamma", "x.y.z",   "_under"};
  struct Case {
    const char* pattern;
    Strings names;
  };
  const Case cases[] = {
      {"C:\\Top\\*.*", everything},
      {"C:\\Top\\*", everything},
      {"C:/Top/*.*", everything},
      {"c:\\top\\*.*", everything},
      {"C:\\Top\\*.txt", {"alpha.txt", "Beta.TXT"}},
      {"C:\\Top\\*.TxT", {"alpha.txt", "Beta.TXT"}},
      {"C:\\Top\\?eta.*", {"Beta.TXT"}},
      {"C:\\Top\\gamma.*", {"gamma"}},
      {"C:\\Top\\*a", {"Delta", "gamma"}},
      {"C:\\Top\\x.*.z", {"x.y.z"}},
      {"C:\\Top\\?????", {"Delta", "gamma", "x.y.z"}},
      {"C:\\Top\\.*", {".", "..", ".hidden"}},
      {"C:\\Top\\*l*", {"alpha.txt", "Delta"}},
      {"C:\\Empty\\*.*", {".", ".."}},
      // A drive's root lists no "." and "..", as on Windows, whichever way it is named.
      {"C:\\*.*", {"Empty", "Top", "windows"}},
      {"C:*.*", {"Empty", "Top", "windows"}},
      {"c:/top/..\\*", {"Empty", "Top", "windows"}},
      {"C:\\.*", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Names(Search(c.pattern)), c.names) << c.pattern;
  }
}

// A path without wildcards is a search with one result. The name comes from the disk and not from
// the argument, so C:\TOP\ALPHA.TXT gives "alpha.txt", and "." or ".." at the end is resolved
// first, so C:\Top\Delta\.. gives "Top".
TEST_F(DirectorySearch, APlainPathYieldsTheEntryItselfInItsOwnLetterCase) {
  struct Case {
    const char* path;
    Strings names;
  };
  const Case cases[] = {
      {"C:\\Top\\alpha.txt", {"alpha.txt"}}, {"C:\\TOP\\ALPHA.TXT", {"alpha.txt"}},
      {"c:/top/delta", {"Delta"}},           {"C:\\Top", {"Top"}},
      {"C:\\Top\\Delta\\.", {"Delta"}},      {"C:\\Top\\Delta\\..", {"Top"}},
  };
  for (const Case& c : cases) {
    DWORD error = 0;
    EXPECT_EQ(Names(Search(c.path, &error)), c.names) << c.path;
    // ERROR_NO_MORE_FILES comes from the FindNextFileA that ends the loop in Search, so it shows
    // that the search began and then ran out after its one entry.
    EXPECT_EQ(error, ERROR_NO_MORE_FILES) << c.path;
  }
}

TEST_F(DirectorySearch, FindsNothingWhereWindowsFindsNothing) {
  struct Case {
    const char* pattern;
    DWORD error;
  };
  // The error tells which part of the path failed: a last name that matches nothing is a file not
  // found, a missing folder or drive before it is a path not found, and a wildcard in the folder
  // part is an invalid name. A root has no entry of its own, so C:\Top\.. finds nothing either,
  // and a trailing separator leaves no name to look for.
  const Case cases[] = {
      {"C:\\", ERROR_FILE_NOT_FOUND},
      {"C:", ERROR_FILE_NOT_FOUND},
      {"C:/", ERROR_FILE_NOT_FOUND},
      {"C:\\Top\\..", ERROR_FILE_NOT_FOUND},
      {"C:\\Top\\", ERROR_FILE_NOT_FOUND},
      {"C:\\Top/", ERROR_FILE_NOT_FOUND},
      {"C:\\Top\\alpha.txt\\", ERROR_FILE_NOT_FOUND},
      {"C:\\Top\\none*", ERROR_FILE_NOT_FOUND},
      {"C:\\Top\\missing", ERROR_FILE_NOT_FOUND},
      {"C:\\Missing\\*.*", ERROR_PATH_NOT_FOUND},
      {"C:\\Missing\\file", ERROR_PATH_NOT_FOUND},
      // A folder to list that is a file has no valid name in it, as Wine says; one on the
      // way to it is a path not found.
      {"C:\\Top\\alpha.txt\\*.*", ERROR_INVALID_NAME},
      {"C:\\Top\\alpha.txt\\*", ERROR_INVALID_NAME},
      {"C:\\Top\\alpha.txt\\x\\*.*", ERROR_PATH_NOT_FOUND},
      {"C:\\T*\\*.*", ERROR_INVALID_NAME},
      {"Q:\\*.*", ERROR_PATH_NOT_FOUND},
      {"", ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    DWORD error = 0;
    EXPECT_TRUE(Search(c.pattern, &error).empty()) << c.pattern;
    EXPECT_EQ(error, c.error) << c.pattern;
  }
}

// Names are in the system code page: on Linux UTF-8 throughout, where Wine converts them
// to a Windows code page; '?' matches one character of it, not one byte.
TEST_F(DirectorySearch, AQuestionMarkIsOneCharacterNotOneByte) {
  const std::string accented = Utf8ToSystemText("\xC3\xA9.txt");
  sandbox_.WriteFile("C:\\Text\\" + accented, "");
  sandbox_.WriteFile("C:\\Text\\ab.txt", "");
  EXPECT_EQ(Names(Search("C:\\Text\\?.txt")), Strings{accented});
  EXPECT_EQ(Names(Search("C:\\Text\\??.txt")), Strings{"ab.txt"});
}

// Names are compared without regard to case first, and only a tie is settled by bytes: 'A' (0x41)
// comes before 'a' (0x61), yet both come before 'B'. The files are created in another order, so
// creation order cannot produce the expected list.
TEST_F(DirectorySearch, OrdersNamesInAnyLetterCaseThenByBytes) {
  if (!fixtures::PosixEntriesCanBeMade()) GTEST_SKIP() << "only Linux makes such entries";
  for (const char* file : {"b", "B", "a", "A", "c"}) {
    std::ofstream(sandbox_.Native("C:\\Empty") / file) << "";
  }
  EXPECT_EQ(Names(Search("C:\\Empty\\*")), (Strings{".", "..", "A", "a", "B", "b", "c"}));
}

// The search works on a snapshot. Beta.TXT is deleted and Later.txt created between the first and
// second result, yet the second result is still Beta.TXT and Later.txt never appears.
TEST_F(DirectorySearch, EntriesAreReadWhenTheSearchStarts) {
  WIN32_FIND_DATAA data{};
  HANDLE search = FindFirstFileA("C:\\Top\\*.txt", &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(data.cFileName, "alpha.txt");
  fs::remove(sandbox_.Native("C:\\Top\\Beta.TXT"));
  std::ofstream(sandbox_.Native("C:\\Top\\Later.txt")) << "";
  ASSERT_TRUE(FindNextFileA(search, &data));
  EXPECT_STREQ(data.cFileName, "Beta.TXT");
  EXPECT_FALSE(FindNextFileA(search, &data));
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  // Asking again after the end must fail again, and the handle must still be open for FindClose to
  // succeed.
  EXPECT_FALSE(FindNextFileA(search, &data));
  EXPECT_TRUE(FindClose(search));
}

// A null result pointer makes FindFirstFileA fail like any other bad argument, so no handle is
// left to close.
TEST_F(DirectorySearch, InvalidHandlesAreRefused) {
  WIN32_FIND_DATAA data{};
  EXPECT_FALSE(FindNextFileA(INVALID_HANDLE_VALUE, &data));
  EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
  EXPECT_EQ(FindFirstFileA("C:\\Top\\*", nullptr), INVALID_HANDLE_VALUE);
}

TEST_F(DirectorySearch, AttributesTellFilesFoldersAndLinks) {
  if (!fixtures::PosixEntriesCanBeMade()) GTEST_SKIP() << "only Linux makes such entries";
  const fs::path top = sandbox_.Native("C:\\Top");
  const fs::path links = sandbox_.MakeFolder("C:\\Links");
  std::ofstream(links / "locked") << "";
  // Without the owner's write bit the entry is expected to carry FILE_ATTRIBUTE_READONLY. The
  // folder "sealed" below is treated the same way, but keeps its execute bit so that it can still
  // be entered.
  fs::permissions(links / "locked", fs::perms::owner_read | fs::perms::group_read);
  sandbox_.MakeFolder("C:\\Links\\sealed");
  fs::permissions(links / "sealed", fs::perms::owner_read | fs::perms::owner_exec);
  fs::create_symlink(top, links / "to-folder");
  fs::create_symlink(top / "alpha.txt", links / "to-file");
  fs::create_symlink(links / "locked", links / "to-locked");
  fs::create_symlink(links / "nowhere", links / "to-nothing");
  // A relative target is resolved from the folder that holds the link, so "." leads back to
  // C:\Links and the link reads as a folder. The next two links name each other and never reach an
  // entry.
  fs::create_symlink(".", links / "to-itself");
  fs::create_symlink("loop-b", links / "loop-a");
  fs::create_symlink("loop-a", links / "loop-b");
  // As in Wine: a link to a file reads as the file; a link that leads nowhere, dangling
  // or in a loop, is no entry.
  const std::vector<Listed> expected = {
      {".", kFolder},
      {"..", kFolder},
      {"locked", kFile | FILE_ATTRIBUTE_READONLY},
      {"sealed", kFolder | FILE_ATTRIBUTE_READONLY},
      {"to-file", kFile},
      {"to-folder", kLink | kFolder},
      {"to-itself", kLink | kFolder},
      {"to-locked", kFile | FILE_ATTRIBUTE_READONLY},
  };
  const std::vector<Listed> listed = Search("C:\\Links\\*.*");
  // The sizes must agree before the loop indexes both vectors, or a short listing would be read
  // past its end.
  ASSERT_EQ(listed.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(listed[i].name, expected[i].name);
    EXPECT_EQ(listed[i].attributes, expected[i].attributes) << expected[i].name;
  }
  // A plain path says the same as the listing.
  for (const Listed& entry : expected) {
    // As plain paths these two would name the folders C:\Links and the root rather than entries
    // called "." and "..", so they cannot be compared with the listing.
    if (entry.name == "." || entry.name == "..") continue;
    EXPECT_EQ(Search("C:\\Links\\" + entry.name), std::vector<Listed>{entry}) << entry.name;
    EXPECT_EQ(GetFileAttributesA(("C:\\Links\\" + entry.name).c_str()), entry.attributes)
        << entry.name;
  }
  struct Nowhere {
    const char* name;
    DWORD error;
  };
  // The two kinds of dead link look alike to a search, which gives ERROR_FILE_NOT_FOUND for both,
  // but GetFileAttributesA tells them apart: a dangling link is a file not found, a loop is a name
  // that cannot be resolved.
  for (const Nowhere& link :
       {Nowhere{"to-nothing", ERROR_FILE_NOT_FOUND}, Nowhere{"loop-a", kCannotResolveName}}) {
    const std::string path = std::string("C:\\Links\\") + link.name;
    DWORD error = 0;
    EXPECT_TRUE(Search(path, &error).empty()) << link.name;
    EXPECT_EQ(error, ERROR_FILE_NOT_FOUND) << link.name;
    EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << link.name;
    EXPECT_EQ(GetLastError(), link.error) << link.name;
  }
}

// Ours where Wine lists such a name under another one: it is passed over and reported.
TEST_F(DirectorySearch, ANameHoldingABackslashIsPassedOverAndReportedOnce) {
  if (!fixtures::PosixEntriesCanBeMade()) GTEST_SKIP() << "only Linux makes such entries";
  const fs::path folder = sandbox_.MakeFolder("C:\\Odd");
  std::ofstream(folder / "a\\b") << "";
  std::ofstream(folder / "plain") << "";
  ::testing::internal::CaptureStderr();
  // The capture spans both searches of the folder, and the expected text holds a single line, so
  // the second search must stay silent about a name already reported.
  EXPECT_EQ(Names(Search("C:\\Odd\\*.*")), (Strings{".", "..", "plain"}));
  EXPECT_EQ(Names(Search("C:\\Odd\\*")), (Strings{".", "..", "plain"}));
  const std::string reported = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(reported, "tolvanConfigInstaller: passed over " + (folder / "a\\b").string() +
                          ": the name holds a backslash, which Windows reads as a separator\n");
}

// A search of `pattern`, limited to folders or not: what it lists, and the names of what it
// passed over on the way.
struct Searched {
  std::vector<Listed> listed;
  Strings passedOver;
};
// Passed-over names are collected after the first call, after each further entry and once more
// after the call that ends the search, so those before the first entry and behind the last one are
// kept too. A search that fails outright still returns what it passed over.
Searched SearchFor(const std::string& pattern, bool foldersOnly) {
  Searched searched;
  const auto keepPassedOver = [&searched] {
    for (const PassedOverEntry& entry : PassedOverByLastSearch()) {
      // Name and attributes are joined into one string so that a plain vector comparison covers
      // both. A POSIX file name cannot contain '/', so the two parts cannot run together.
      searched.passedOver.push_back(entry.name + "/" + std::to_string(entry.attributes));
    }
  };
  WIN32_FIND_DATAA data{};
  HANDLE search = foldersOnly ? FindFirstFileExA(pattern.c_str(), FindExInfoBasic, &data,
                                                 FindExSearchLimitToDirectories, nullptr,
                                                 FIND_FIRST_EX_LARGE_FETCH)
                              : FindFirstFileA(pattern.c_str(), &data);
  keepPassedOver();
  if (search == INVALID_HANDLE_VALUE) return searched;
  // The comma expression in the condition runs only after FindNextFileA has succeeded, and its
  // value of true keeps the loop going.
  do {
    searched.listed.push_back({data.cFileName, data.dwFileAttributes});
  } while (FindNextFileA(search, &data) && (keepPassedOver(), true));
  keepPassedOver();
  FindClose(search);
  return searched;
}

// Limiting a search to folders is advice: it may leave out files (the POSIX backend leaves
// out each one its listing tells is a file), never a folder, a link or what it reports.
TEST_F(DirectorySearch, ASearchLimitedToFoldersListsEveryFolderAsTheFullOneDoes) {
  std::vector<std::string> folders = {"C:\\Top"};
  if (fixtures::PosixEntriesCanBeMade()) {
    const fs::path odd = sandbox_.MakeFolder("C:\\Odd");
    sandbox_.MakeFolder("C:\\Odd\\sub");
    std::ofstream(odd / "file") << "";
    std::ofstream(odd / "a\\b") << "";
    fs::create_directory(odd / "c*d");
    fs::create_symlink(odd / "sub", odd / "to-folder");
    fs::create_symlink(odd / "file", odd / "to-file");
    fs::create_symlink(odd / "nowhere", odd / "to-nothing");
    folders.push_back("C:\\Odd");
  }
  for (const std::string& folder : folders) {
    // Nothing in C:\Top matches the last two patterns, so both searches come back empty there and
    // the comparisons hold trivially; in C:\Odd they pick out "sub" and the links.
    for (const char* pattern : {"\\*.*", "\\*", "\\s*", "\\to-*"}) {
      ::testing::internal::CaptureStderr();
      const Searched full = SearchFor(folder + pattern, false);
      const Searched limited = SearchFor(folder + pattern, true);
      ::testing::internal::GetCapturedStderr();
      std::vector<Listed> fullFolders;
      for (const Listed& entry : full.listed) {
        if ((entry.attributes & kFolder) != 0) fullFolders.push_back(entry);
      }
      std::vector<Listed> limitedFolders;
      for (const Listed& entry : limited.listed) {
        if ((entry.attributes & kFolder) != 0) limitedFolders.push_back(entry);
      }
      EXPECT_EQ(limitedFolders, fullFolders) << folder << pattern;
      // What it lists besides is listed as the full search lists it, in the same order.
      auto next = full.listed.begin();
      for (const Listed& entry : limited.listed) {
        // The search for each entry resumes where the previous one was found, which makes this a
        // check of order: an entry that stands earlier in the full list is not found again. After
        // one miss `next` stays at the end, so the entries that follow fail as well.
        next = std::find(next, full.listed.end(), entry);
        EXPECT_NE(next, full.listed.end()) << folder << pattern << " " << entry.name;
      }
      // Left out on POSIX: every file that is no link.
      if (fixtures::PosixEntriesCanBeMade()) {
        for (const Listed& entry : limited.listed) {
          // The link to a file may stay because a directory listing marks it as a link, not as a
          // file.
          EXPECT_TRUE((entry.attributes & kFolder) != 0 || entry.name == "to-file") << entry.name;
        }
      }
      EXPECT_EQ(limited.passedOver, full.passedOver) << folder << pattern;
    }
  }
}

TEST_F(DirectorySearch, ALimitedSearchTakesOnlyWindowsValues) {
  struct Case {
    FINDEX_INFO_LEVELS level;
    FINDEX_SEARCH_OPS op;
    void* filter;
    DWORD flags;
    bool taken;
  };
  int filter = 0;
  // The first two rows are accepted combinations; each later row spoils one argument. For the
  // filter it is the non-null pointer that is refused, whatever it points to.
  const Case cases[] = {
      {FindExInfoStandard, FindExSearchNameMatch, nullptr, 0, true},
      {FindExInfoBasic, FindExSearchLimitToDirectories, nullptr, FIND_FIRST_EX_LARGE_FETCH, true},
      {static_cast<FINDEX_INFO_LEVELS>(2), FindExSearchNameMatch, nullptr, 0, false},
      {FindExInfoBasic, static_cast<FINDEX_SEARCH_OPS>(3), nullptr, 0, false},
      {FindExInfoBasic, FindExSearchNameMatch, &filter, 0, false},
      {FindExInfoBasic, FindExSearchNameMatch, nullptr, 0x100, false},
  };
  for (const Case& c : cases) {
    WIN32_FIND_DATAA data{};
    const HANDLE search = FindFirstFileExA("C:\\Top\\*", c.level, &data, c.op, c.filter, c.flags);
    EXPECT_EQ(search != INVALID_HANDLE_VALUE, c.taken) << c.level << " " << c.op << " " << c.flags;
    if (search != INVALID_HANDLE_VALUE) {
      // The pattern lists everything in C:\Top, whose first entry is ".".
      EXPECT_STREQ(data.cFileName, ".");
      FindClose(search);
    } else {
      EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
  }
}

TEST_F(DirectorySearch, AFolderThatCannotBeListedIsAccessDenied) {
  if (!fixtures::PosixEntriesCanBeMade()) GTEST_SKIP() << "only Linux makes such entries";
  if (system_tests::RunningAsRoot()) GTEST_SKIP() << "root lists every folder";
  const fs::path closed = sandbox_.MakeFolder("C:\\Closed");
  fs::permissions(closed, fs::perms::none);
  DWORD error = 0;
  EXPECT_TRUE(Search("C:\\Closed\\*.*", &error).empty());
  EXPECT_EQ(error, ERROR_ACCESS_DENIED);
  // Deleting a folder tree means opening each folder to list it, so access is given back before
  // the fixture is torn down.
  fs::permissions(closed, fs::perms::owner_all);
}

TEST_F(DirectorySearch, APatternOfMaxPathCharactersIsRefused) {
  const std::string pattern = "C:\\Top\\" + std::string(260 - 7, '*');
  DWORD error = 0;
  EXPECT_TRUE(Search(pattern, &error).empty());
  EXPECT_EQ(error, ERROR_FILENAME_EXCED_RANGE);
  EXPECT_EQ(Names(Search("C:\\Top\\" + std::string(259 - 7, '*'))).size(), 9u);
}

}  // namespace

// Only a drive's root loses "." and "..": the same folder named natively keeps them.
TEST(DriveRoots, ListNoDotsWhereTheNativeFolderDoes) {
  fixtures::SandboxPrefix sandbox;
  const fs::path e = sandbox.AddDrive('E');
  sandbox.MakeFolder("E:\\only");
  EXPECT_EQ(Names(Search("E:\\*.*")), (Strings{"only"}));
  // The ".." is resolved before the folder is judged, so this spelling counts as the drive's root
  // and lists no dots.
  EXPECT_EQ(Names(Search("E:\\only\\..\\*.*")), (Strings{"only"}));
  EXPECT_EQ(Names(Search("E:\\only\\*.*")), (Strings{".", ".."}));
  EXPECT_EQ(Names(Search((e / "*.*").string())), (Strings{".", "..", "only"}));
  // With its only folder gone the root has nothing to list, not even dots, so the search fails at
  // once, whereas an empty folder below the root still yields "." and "..".
  fs::remove(sandbox.Native("E:\\only"));
  DWORD error = 0;
  EXPECT_TRUE(Search("E:\\*.*", &error).empty());
  EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
}
