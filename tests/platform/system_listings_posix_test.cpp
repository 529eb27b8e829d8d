// The listings the directory search and the path lookups share: what the program itself
// makes is seen at once, in any letter case; what others change is seen within the bound;
// letter-case clashes; folders of many entries; links swapped in; deep trees.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/common/testing.h"
#include "platform/posix/posix_system.h"
#include "platform/system.h"
#include "tests/fixtures/impostor_entries.h"
#include "tests/fixtures/private_mounts.h"
#include "tests/fixtures/sandbox_prefix.h"
#include "tests/platform/system_test_support.h"

namespace {
namespace fs = std::filesystem;
using namespace platform;
using system_tests::Listed;
using system_tests::Names;
using system_tests::Search;
using Strings = std::vector<std::string>;

// How long a listing may lag behind a change made by another process, with a margin.
constexpr auto kOutsideChangeBound = std::chrono::milliseconds(2500);

// Whether `path` exists for the directory search, asked until it is `wanted` or the bound
// has passed; the answer at the end.
bool ExistsWithin(const std::string& path, bool wanted) {
  const auto deadline = std::chrono::steady_clock::now() + kOutsideChangeBound;
  for (;;) {
    const bool exists = !Search(path).empty();
    if (exists == wanted || std::chrono::steady_clock::now() > deadline) return exists;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// Puts `content` in place of the Windows path `target` as the copy does.
bool Replace(const std::string& target, const std::string& content) {
  ReplacementFile* const replacement = CreateReplacementFile(target.c_str(), nullptr);
  if (replacement == nullptr) return false;
  std::fputs(content.c_str(), ReplacementStream(replacement));
  return CommitReplacementFile(replacement) == CommitResult::Committed;
}

class Listings : public ::testing::Test {
 protected:
  Listings() {
    sandbox_.WriteFile("C:\\Dst\\old.txt", "old");
    // Read once, so that every later lookup can be answered from the listing.
    Search("C:\\Dst\\*.*");
  }

  fixtures::SandboxPrefix sandbox_;
};

TEST_F(Listings, WhatTheProgramMakesIsSeenAtOnceInAnyLetterCase) {
  ASSERT_EQ(GetFileAttributesA("C:\\Dst\\New.txt"), INVALID_FILE_ATTRIBUTES);
  ASSERT_EQ(_mkdir("C:\\Dst\\Made"), 0);
  ASSERT_TRUE(Replace("C:\\Dst\\New.txt", "new"));
  EXPECT_EQ(Names(Search("C:\\Dst\\*.*")), (Strings{".", "..", "Made", "New.txt", "old.txt"}));
  EXPECT_EQ(Names(Search("C:\\DST\\NEW.TXT")), Strings{"New.txt"});
  EXPECT_EQ(GetFileAttributesA("c:\\dst\\made"), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesA("C:\\Dst\\new.TXT"), FILE_ATTRIBUTE_ARCHIVE);
  // A second copy replaces the file it made, under its own name.
  ASSERT_TRUE(Replace("C:\\DST\\new.txt", "newer"));
  EXPECT_EQ(Names(Search("C:\\Dst\\*.txt")), (Strings{"New.txt", "old.txt"}));
  EXPECT_EQ(fixtures::ReadWhole(sandbox_.Native("C:\\Dst\\New.txt")), "newer");
  // Nothing else is there: no temporary name shows.
  EXPECT_EQ(Names(Search("C:\\Dst\\*")).size(), 5u);
}

// Others create, remove and rename entries while the program has the folder's listing.
TEST_F(Listings, WhatOthersChangeIsSeenWithinTheBound) {
  const fs::path folder = sandbox_.Native("C:\\Dst");
  std::ofstream(folder / "Theirs.txt") << "x";
  EXPECT_TRUE(ExistsWithin("C:\\Dst\\THEIRS.TXT", true));
  fs::remove(folder / "old.txt");
  EXPECT_FALSE(ExistsWithin("C:\\Dst\\old.txt", false));
  EXPECT_EQ(GetFileAttributesA("C:\\Dst\\Old.txt"), INVALID_FILE_ATTRIBUTES);
  fs::rename(folder / "Theirs.txt", folder / "Renamed");
  EXPECT_TRUE(ExistsWithin("C:\\Dst\\renamed", true));
  EXPECT_FALSE(ExistsWithin("C:\\Dst\\Theirs.txt", false));
  // The folder itself taken away and another put in its place.
  fs::remove_all(folder);
  fs::create_directories(folder / "Fresh");
  EXPECT_TRUE(ExistsWithin("C:\\dst\\fresh", true));
  EXPECT_EQ(Names(Search("C:\\Dst\\*.*")), (Strings{".", "..", "Fresh"}));
}

// On a file system of coarse stamps (whole seconds), a name another process adds within the
// second the listing was read in leaves the folder's stamp as it was. That state is made
// here by hand, as no file system of the test's has such stamps: the listing from before
// the name came, kept under the folder's stamp from after. The name is seen within the bound.
TEST_F(Listings, ANameAddedUnderTheSameStampIsSeenWithinTheBound) {
  const fs::path folder = sandbox_.Native("C:\\Dst");
  FolderListing before;
  const int opened = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(opened, 0);
  ASSERT_TRUE(posixReadListing(opened, before));
  close(opened);
  std::ofstream(folder / "Theirs.txt") << "x";
  struct stat after {};
  ASSERT_EQ(stat(folder.c_str(), &after), 0);
  posixKeepListing(folder.string(), after, std::move(before));
  // The fixture holds: the listing that lacks the name is current for the folder as it is.
  ASSERT_TRUE(Search("C:\\Dst\\THEIRS.TXT").empty());
  EXPECT_TRUE(ExistsWithin("C:\\Dst\\THEIRS.TXT", true));
}

// Made through a linked folder, seen through the folder's own path, and the other way.
TEST_F(Listings, WhatIsMadeThroughALinkIsSeenThroughTheFolder) {
  fs::create_symlink(sandbox_.Native("C:\\Dst"), sandbox_.Native("C:\\Alias"));
  Search("C:\\Alias\\*.*");
  ASSERT_EQ(_mkdir("C:\\Alias\\through"), 0);
  ASSERT_TRUE(Replace("C:\\Dst\\direct.txt", "d"));
  EXPECT_EQ(Names(Search("C:\\Dst\\*")), (Strings{".", "..", "direct.txt", "old.txt", "through"}));
  EXPECT_EQ(Names(Search("C:\\Alias\\*")),
            (Strings{".", "..", "direct.txt", "old.txt", "through"}));
}

// As Wine's lookup: the exact name, else the first match in the file system's own order of
// the folder (readdir's), whatever the order the listing hands out.
TEST_F(Listings, ANameInAnotherLetterCaseFindsTheFirstTheFileSystemLists) {
  if (!fixtures::PosixEntriesCanBeMade()) GTEST_SKIP() << "only Linux makes such entries";
  const fs::path folder = sandbox_.MakeFolder("C:\\Case");
  for (const char* name : {"lib", "Lib", "LIB"}) fs::create_directory(folder / name);
  const auto firstListed = [&folder] {
    return fs::directory_iterator(folder)->path().filename().string();
  };
  const std::string first = firstListed();
  struct Case {
    const char* path;
    std::string found;
  };
  for (const Case& c : {Case{"C:\\Case\\lib", "lib"}, Case{"C:\\Case\\Lib", "Lib"},
                        Case{"C:\\Case\\LIB", "LIB"}, Case{"C:\\Case\\liB", first}}) {
    EXPECT_EQ(Names(Search(c.path)), Strings{c.found}) << c.path;
  }
  fs::remove(folder / first);
  EXPECT_TRUE(ExistsWithin("C:\\Case\\liB", true));
  EXPECT_EQ(Names(Search("C:\\Case\\liB")), Strings{firstListed()});
  Strings left = {"LIB", "Lib", "lib"};
  left.erase(std::find(left.begin(), left.end(), first));
  left.insert(left.begin(), {".", ".."});
  EXPECT_EQ(Names(Search("C:\\Case\\*")), left);
}

TEST_F(Listings, AFolderOfManyEntriesAnswersEveryLookup) {
  constexpr int kEntries = 5000;
  const fs::path folder = sandbox_.MakeFolder("C:\\Wide");
  for (int i = 0; i < kEntries; ++i) std::ofstream(folder / ("Entry" + std::to_string(i)));
  EXPECT_EQ(Names(Search("C:\\Wide\\*")).size(), kEntries + 2u);
  for (int i = 0; i < kEntries; i += 97) {
    const std::string name = "Entry" + std::to_string(i);
    EXPECT_EQ(Names(Search("C:\\wide\\ENTRY" + std::to_string(i))), Strings{name});
    ASSERT_TRUE(Replace("C:\\Wide\\copy" + std::to_string(i), "c"));
    EXPECT_EQ(GetFileAttributesA(("C:\\WIDE\\Copy" + std::to_string(i)).c_str()),
              FILE_ATTRIBUTE_ARCHIVE);
  }
  EXPECT_EQ(GetFileAttributesA("C:\\Wide\\Entry5000"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(Names(Search("C:\\Wide\\*")).size(), kEntries + 2u + (kEntries + 96) / 97);
}

// As a walk meets it: a folder listed as a real folder is swapped for a link to one outside
// before the walk looks into it. Neither its listing nor a lookup in it goes through the
// link; once its folder is listed anew, the link is one as any other.
TEST_F(Listings, AFolderSwappedForALinkAfterItsListingIsNotEntered) {
  if (!fixtures::PosixEntriesCanBeMade()) GTEST_SKIP() << "only Linux makes such entries";
  sandbox_.WriteFile("C:\\Tree\\Sub\\mine.txt", "");
  sandbox_.WriteFile("C:\\Outside\\secret.txt", "");
  ASSERT_EQ(Names(Search("C:\\Tree\\*.*")), (Strings{".", "..", "Sub"}));
  const fs::path sub = sandbox_.Native("C:\\Tree\\Sub");
  fs::remove_all(sub);
  fs::create_symlink(sandbox_.Native("C:\\Outside"), sub);
  for (const char* path :
       {"C:\\Tree\\Sub\\*.*", "C:\\Tree\\Sub\\secret.txt", "C:\\Tree\\SUB\\Secret.txt"}) {
    DWORD error = 0;
    EXPECT_TRUE(Search(path, &error).empty()) << path;
    EXPECT_NE(error, ERROR_NO_MORE_FILES) << path;
  }
  EXPECT_EQ(
      Search("C:\\Tree\\*.*"),
      (std::vector<Listed>{{".", FILE_ATTRIBUTE_DIRECTORY},
                           {"..", FILE_ATTRIBUTE_DIRECTORY},
                           {"Sub", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT}}));
  EXPECT_EQ(Names(Search("C:\\Tree\\Sub\\*.txt")), Strings{"secret.txt"});
}

// A folder listed as a real folder and removed before the walk looks into it: nothing is
// found in it, and a folder made again in its place is found.
TEST_F(Listings, AFolderRemovedAfterItsListingHoldsNothing) {
  sandbox_.WriteFile("C:\\Tree\\Gone\\file.txt", "");
  ASSERT_EQ(Names(Search("C:\\Tree\\*.*")), (Strings{".", "..", "Gone"}));
  fs::remove_all(sandbox_.Native("C:\\Tree\\Gone"));
  for (const char* path : {"C:\\Tree\\Gone\\*.*", "C:\\Tree\\Gone\\file.txt"}) {
    DWORD error = 0;
    EXPECT_TRUE(Search(path, &error).empty()) << path;
    EXPECT_EQ(error, ERROR_PATH_NOT_FOUND) << path;
  }
  sandbox_.WriteFile("C:\\Tree\\Gone\\again.txt", "");
  EXPECT_TRUE(ExistsWithin("C:\\Tree\\gone\\AGAIN.txt", true));
  EXPECT_EQ(Names(Search("C:\\Tree\\Gone\\*")), (Strings{".", "..", "again.txt"}));
}

// Every folder below `folder` with its entries, as a walk meets them: pre-order, children in
// the order the search hands them out, links and mount points not entered.
void WalkAsTheScanDoes(const std::string& folder, std::vector<Listed>& met) {
  std::vector<std::string> children;
  for (const Listed& entry : Search(folder + "\\*.*")) {
    met.push_back({folder + "\\" + entry.name, entry.attributes});
    if ((entry.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ==
            FILE_ATTRIBUTE_DIRECTORY &&
        entry.name != "." && entry.name != "..") {
      children.push_back(folder + "\\" + entry.name);
    }
  }
  for (const std::string& child : children) WalkAsTheScanDoes(child, met);
}

// The walk's listings count as slow, as a cold disk makes them, while it stands.
struct AsOnAColdDisk {
  AsOnAColdDisk() { posixCountEveryListingSlow(true); }
  ~AsOnAColdDisk() { posixCountEveryListingSlow(false); }
};

// A tree of `folders` folders below `top`, each with a file.
void MakeTree(fixtures::SandboxPrefix& sandbox, const std::string& top, int folders) {
  for (int i = 0; i < folders; ++i) {
    sandbox.WriteFile(top + "\\" + std::to_string(i % 4) + "\\" + std::to_string(i) + "\\f", "");
  }
}

// Listings slow to come start the threads that read ahead of the walk and hand it what they
// read: what it meets, and in which order, is what it meets without them, the first time
// (the threads start on the way) and again when the threads read from the start.
TEST_F(Listings, ReadingAheadChangesNothingTheWalkMeets) {
  if (!fixtures::PosixEntriesCanBeMade()) GTEST_SKIP() << "only Linux makes such entries";
  for (const char* a : {"b", "A", "c"}) {
    for (const char* b : {"x", "Y", "z", "w"}) {
      for (const char* c : {"1", "2"}) {
        sandbox_.WriteFile(std::string("C:\\Walk\\") + a + "\\" + b + "\\" + c + "\\f.txt", "");
      }
    }
  }
  const fs::path walk = sandbox_.Native("C:\\Walk");
  fs::create_symlink(walk / "A", walk / "b" / "link");
  fs::create_symlink(walk / "A" / "x", walk / "c" / "Y" / "1" / "down");
  fs::create_symlink(walk / "c" / "x" / "1" / "f.txt", walk / "c" / "x" / "F.lnk");
  std::ofstream(walk / "c" / "z" / "Late.TXT") << "";
  std::vector<Listed> quickly;
  WalkAsTheScanDoes("C:\\Walk", quickly);
  ASSERT_EQ(quickly.size(), 5u + 3 * 6 + 1 + 12 * 4 + 2 + 24 * 3 + 1);
  const AsOnAColdDisk cold;
  for (const char* time : {"threads started on the way", "threads reading from the start"}) {
    posixForgetListings();
    std::vector<Listed> slowly;
    WalkAsTheScanDoes("C:\\Walk", slowly);
    EXPECT_EQ(slowly, quickly) << time;
  }
}

// What a thread has read is handed to the walk only while the folder is as it was then:
// folders changed after the threads read them (an entry added, one renamed, the folder
// removed and made again) are read again by the walk itself.
TEST_F(Listings, WhatTheThreadsReadIsNeverHandedOverStale) {
  MakeTree(sandbox_, "C:\\Warm", 20);
  for (int i = 0; i < 8; ++i) sandbox_.WriteFile("C:\\Fresh\\s" + std::to_string(i) + "\\old", "");
  const fs::path fresh = sandbox_.Native("C:\\Fresh");
  const AsOnAColdDisk cold;
  std::vector<Listed> warm;
  WalkAsTheScanDoes("C:\\Warm", warm);
  // Listing Fresh starts the threads on its folders; they read them long before this ends.
  ASSERT_EQ(Search("C:\\Fresh\\*").size(), 10u);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::ofstream(fresh / "s1" / "added") << "";
  fs::rename(fresh / "s3" / "old", fresh / "s3" / "renamed");
  fs::remove_all(fresh / "s5");
  fs::create_directories(fresh / "s5" / "again");
  struct Case {
    const char* folder;
    Strings names;
  };
  const Case cases[] = {
      {"s0", {".", "..", "old"}}, {"s1", {".", "..", "added", "old"}},
      {"s2", {".", "..", "old"}}, {"s3", {".", "..", "renamed"}},
      {"s4", {".", "..", "old"}}, {"s5", {".", "..", "again"}},
      {"s6", {".", "..", "old"}}, {"s7", {".", "..", "old"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Names(Search(std::string("C:\\Fresh\\") + c.folder + "\\*")), c.names) << c.folder;
  }
}

// The threads started in a process that may run on `cores` of the machine's cores: the
// threads the process holds, by the name they bear, after a walk that starts them.
int ReadAheadThreadsOn(const cpu_set_t& cores, const std::string& tree) {
  const pid_t child = fork();
  if (child == 0) {
    if (sched_setaffinity(0, sizeof cores, &cores) != 0) _exit(255);
    posixCountEveryListingSlow(true);
    std::vector<Listed> met;
    WalkAsTheScanDoes(tree, met);
    int threads = 0;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task")) {
      if (fixtures::ReadWhole(task.path() / "comm") == "tci-read-ahead\n") ++threads;
    }
    _exit(threads);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// As many threads as the cores a pinned run may use, not the machine's count.
TEST_F(Listings, ReadingAheadTakesAThreadForEachCoreTheProcessMayUse) {
  cpu_set_t usable;
  ASSERT_EQ(sched_getaffinity(0, sizeof usable, &usable), 0);
  MakeTree(sandbox_, "C:\\Tree", 40);
  std::vector<int> allowed;
  for (int core = 0; core < CPU_SETSIZE; ++core) {
    if (CPU_ISSET(core, &usable)) allowed.push_back(core);
  }
  for (std::size_t cores : {std::size_t{1}, std::size_t{2}}) {
    if (cores > allowed.size()) continue;
    cpu_set_t pinned;
    CPU_ZERO(&pinned);
    for (std::size_t i = 0; i < cores; ++i) CPU_SET(allowed[i], &pinned);
    EXPECT_EQ(ReadAheadThreadsOn(pinned, "C:\\Tree"), static_cast<int>(cores)) << cores;
  }
}

// A search limited to folders trusts what the listing tells of each entry: what is no
// folder and no link is left out, and everything else carries the attributes the full search
// gives it, a mount point its reparse point, a name that cannot be named reported all the same.
TEST_F(Listings, ASearchLimitedToFoldersKeepsEveryFolderAsItIs) {
  const fs::path kinds = sandbox_.MakeFolder("C:\\Kinds");
  sandbox_.MakeFolder("C:\\Kinds\\sub");
  sandbox_.WriteFile("C:\\Kinds\\file.txt", "");
  fixtures::PutSpecial(kinds / "pipe", fixtures::Special::kFifo);
  fixtures::PutSpecial(kinds / "socket", fixtures::Special::kSocket);
  fixtures::PutSpecial(kinds / "null", fixtures::Special::kLinkToNull);
  fs::create_directory_symlink(kinds / "sub", kinds / "to-sub");
  fs::create_symlink(kinds / "nowhere", kinds / "dangling");
  std::ofstream(kinds / "odd\\file") << "";
  fs::create_directory(kinds / "odd*folder");
  sandbox_.MakeFolder("C:\\Kinds\\mounted");
  const bool privateMounts = fixtures::EnterPrivateMounts().empty();
  std::optional<fixtures::Mount> mount;
  if (privateMounts) mount.emplace(kinds / "mounted", "tmpfs", "tmpfs", 0, "size=64k");
  const auto limited = [](const std::string& pattern) {
    std::vector<Listed> listed;
    WIN32_FIND_DATAA data{};
    HANDLE search = FindFirstFileExA(pattern.c_str(), FindExInfoBasic, &data,
                                     FindExSearchLimitToDirectories, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return listed;
    do {
      listed.push_back({data.cFileName, data.dwFileAttributes});
    } while (FindNextFileA(search, &data));
    FindClose(search);
    return listed;
  };
  ::testing::internal::CaptureStderr();
  const std::vector<Listed> listed = limited("C:\\Kinds\\*");
  const std::string reports = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(reports.find((kinds / "odd\\file").string() + ": "), std::string::npos);
  EXPECT_NE(reports.find((kinds / "odd*folder").string() + ": "), std::string::npos);
  // A link to a device is listed: only its stat tells what it leads to.
  std::vector<Listed> folders;
  for (const Listed& entry : Search("C:\\Kinds\\*")) {
    if ((entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || entry.name == "null") {
      folders.push_back(entry);
    }
  }
  EXPECT_EQ(listed, folders);
  std::vector<Listed> expected = {
      {".", FILE_ATTRIBUTE_DIRECTORY},
      {"..", FILE_ATTRIBUTE_DIRECTORY},
      {"mounted", FILE_ATTRIBUTE_DIRECTORY},
      {"null", FILE_ATTRIBUTE_ARCHIVE},
      {"sub", FILE_ATTRIBUTE_DIRECTORY},
      {"to-sub", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT}};
  if (mount && mount->Made()) expected[2].attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  EXPECT_EQ(folders, expected);
}

// A folder of many entries is listed in Wine's order, whatever the names share: letter case,
// long beginnings, characters beyond ASCII.
TEST_F(Listings, AWideFolderIsListedInWinesOrder) {
  const fs::path wide = sandbox_.MakeFolder("C:\\Wide");
  std::vector<std::string> names;
  const char* const stems[] = {"entry",
                               "Entry",
                               "ENTRY",
                               "entry_",
                               "entryZ",
                               "\u00e4ntry",
                               "entry-long-beginning-shared-",
                               "Entry-long-beginning-shared-"};
  for (const char* stem : stems) {
    for (int i = 0; i < 30; ++i) names.push_back(stem + std::to_string(i * 7 % 30) + ".dat");
  }
  for (const std::string& name : names) std::ofstream(wide / name) << "";
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return ListedBefore(a, b); });
  names.insert(names.begin(), {".", ".."});
  EXPECT_EQ(Names(Search("C:\\Wide\\*")), names);
}

// A tree as deep as a Path allows: every level found, in any letter case, from the listings.
TEST_F(Listings, APathOfTheLongestLengthIsFoundLevelByLevel) {
  std::string path = "C:\\Deep";
  while (path.size() + 5 < MAX_PATH - 1) path += "\\Lvl";
  path += std::string(MAX_PATH - 1 - path.size() - 1, 'x').insert(0, "\\");
  ASSERT_EQ(path.size(), MAX_PATH - 1u);
  sandbox_.WriteFile(path, "deep");
  std::string upper = path;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(GetFileAttributesA(upper.c_str()), FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(Search(path.substr(0, path.rfind('\\')) + "\\*").size(), 3u);
  const std::string missing = path.substr(0, path.size() - 1) + "y";
  EXPECT_EQ(GetFileAttributesA(missing.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// The destination folder the copy fills, renamed by another process and another made at
// its name meanwhile: the lookups of its files go where the files go, to the folder held.
TEST_F(Listings, ADestinationFolderRenamedMidCopyIsLookedInWhereTheFilesGo) {
  const fs::path folder = sandbox_.MakeFolder("C:\\Host\\Sub");
  ASSERT_TRUE(LockInstallationFolder("C:\\Host"));
  ASSERT_TRUE(Replace("C:\\Host\\Sub\\a.txt", "a"));
  fs::rename(folder, folder.parent_path() / "Moved");
  sandbox_.WriteFile("C:\\Host\\Sub\\b.txt", "b");
  ASSERT_TRUE(Replace("C:\\Host\\Sub\\c.txt", "c"));
  EXPECT_EQ(GetFileAttributesA("C:\\Host\\Sub\\a.txt"), FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(GetFileAttributesA("C:\\Host\\Sub\\b.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(fixtures::ReadWhole(folder.parent_path() / "Moved" / "c.txt"), "c");
  EXPECT_FALSE(fs::exists(folder / "c.txt"));
}

// A lookup answers as the whole listing would, whatever the lookup before it was: in the
// listing's order (as a copy asks), backwards, in another letter case, for names not
// there at either end or between, and with entries made between lookups.
TEST(ListingLookups, EachAnswersAsTheWholeListingWould) {
  // Name, and the place the file system listed it at: "b.txt" after "B.TXT".
  const std::vector<std::pair<std::string, std::uint32_t>> listed = {
      {"a.bin", 0},      {"B.TXT", 2},     {"b.txt", 1}, {"c.cfg", 3},
      {"part10.bin", 4}, {"part2.bin", 5}, {"Z", 6}};
  // Each sequence of names looked up one after the other in a fresh listing; "+name"
  // makes the entry before the lookups that follow, as the copy makes its files.
  const std::vector<Strings> sequences = {
      {"a.bin", "B.TXT", "b.txt", "c.cfg", "part10.bin", "part2.bin", "Z"},
      {"a.bin", "a.bin", "B.TXT", "B.TXT", "b.txt", "B.TXT", "c.cfg", "c.cfg", "Z", "Z"},
      {"Z", "part2.bin", "part10.bin", "c.cfg", "b.txt", "a.bin"},
      {"A.BIN", "b.TXT", "b.txt", "B.txt", "C.CFG", "z", "z"},
      {"0", "a.bin", "aa", "b", "B.TXT", "zz", "a.bin", "zz"},
      {"part3.bin", "+part3.bin", "part3.bin", "part4.bin", "+part4.bin", "PART4.BIN", "Z"},
      {"zz1", "+zz1", "zz2", "+zz2", "zz1", "zz3", "a.bin"},
  };
  for (const Strings& sequence : sequences) {
    FolderListing listing;
    for (const auto& [name, place] : listed) listing.entries.insert({name, DT_REG, place});
    listing.nextPlace = static_cast<std::uint32_t>(listed.size());
    for (const std::string& asked : sequence) {
      if (asked[0] == '+') {
        listing.entries.insert({asked.substr(1), DT_REG, listing.nextPlace++});
        continue;
      }
      // The answer the whole listing gives: the exact name, else of the names equal in any
      // letter case the first the file system listed.
      const ListedEntry* expected = nullptr;
      for (const ListedEntry& entry : listing.entries) {
        if (CompareInAnyCase(entry.name, asked) != 0) continue;
        if (entry.name == asked) {
          expected = &entry;
          break;
        }
        if (expected == nullptr || entry.place < expected->place) expected = &entry;
      }
      EXPECT_EQ(listing.Find(asked), expected)
          << asked << " in " << testing::PrintToString(sequence);
    }
  }
}

}  // namespace
