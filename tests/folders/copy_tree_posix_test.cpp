// Copying folder trees where only Linux can put the entries: links to folders and files,
// FIFOs and devices, names no Windows path can name, names that differ only in letter
// case, and a process left without file descriptors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "folders/copy_failures.h"
#include "folders/copy_tree.h"
#include "platform/system.h"
#include "tests/fixtures/sandbox_prefix.h"
#include "tests/folders/copy_tree_fixture.h"

namespace {

namespace fs = std::filesystem;
using copy_testing::CopyFolderTreeTest;
using copy_testing::FailureList;
using Texts = std::vector<std::string>;

// A link to a folder is neither copied nor descended, so a link back up the tree cannot
// make the copy loop; a link to a file is copied as the file's content.
TEST_F(CopyFolderTreeTest, LinkedFoldersAreRecordedAndLinkedFilesCopied) {
  Write("C:\\src\\real\\x.txt", "x");
  Write("C:\\outside\\y.txt", "y");
  fs::create_directory_symlink(box_.Native("C:\\outside"), box_.Native("C:\\src\\folderlink"));
  fs::create_directory_symlink("..", box_.Native("C:\\src\\real\\loop"));
  fs::create_symlink(box_.Native("C:\\outside\\y.txt"), box_.Native("C:\\src\\filelink.txt"));

  CopyFolderTree(statusLine_, "C:\\src", "C:\\dst");

  EXPECT_EQ(NamesIn("C:\\dst"), (Texts{"filelink.txt", "real"}));
  EXPECT_EQ(NamesIn("C:\\dst\\real"), Texts{"x.txt"});
  EXPECT_FALSE(fs::is_symlink(box_.Native("C:\\dst\\filelink.txt")));
  EXPECT_EQ(Read("C:\\dst\\filelink.txt"), "y");
  EXPECT_EQ(SortedFailures(),
            (FailureList{{"C:\\dst\\folderlink", "a linked folder is not copied"},
                         {"C:\\dst\\real\\loop", "a linked folder is not copied"}}));
  const Texts shown = StatusTexts();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "Copying:\nC:\\src\\real"), 1);
  EXPECT_EQ(shown.size(), 2u);
}

// A source that is itself a link to a folder is refused like a linked sub-folder: a
// payload folder that leads to a folder of secrets brings nothing of it over, and creates
// nothing in the target.
TEST_F(CopyFolderTreeTest, SourceThatIsALinkedFolderIsNotCopied) {
  Write("C:\\secrets\\shadow", "root:secret");
  Write("C:\\secrets\\deeper\\key", "key");
  box_.MakeFolder("C:\\media");
  fs::create_directory_symlink(box_.Native("C:\\secrets"), box_.Native("C:\\media\\conf"));

  CopyFolderTree(statusLine_, "C:\\media\\conf", "C:\\dst\\conf");

  EXPECT_FALSE(Exists("C:\\dst"));
  EXPECT_TRUE(StatusTexts().empty());
  EXPECT_EQ(Failures(), (FailureList{{"C:\\dst\\conf", "a linked folder is not copied"}}));
}

// The copy never writes through a link of the target: a linked folder there is not entered,
// at the top or below, and a linked file is replaced by the new file, what it led to left
// as it was.
TEST_F(CopyFolderTreeTest, LinksInTheTargetAreNeverWrittenThrough) {
  Write("C:\\src\\f.txt", "new f");
  Write("C:\\src\\sub\\g.txt", "new g");
  Write("C:\\src\\real\\inner\\h.txt", "new h");
  const fs::path outsideFile = Write("C:\\outside\\file.txt", "outside file");
  const fs::path outsideFolder = box_.MakeFolder("C:\\outside\\folder");
  box_.MakeFolder("C:\\dst\\real");
  fs::create_symlink(outsideFile, box_.Native("C:\\dst\\f.txt"));
  fs::create_directory_symlink(outsideFolder, box_.Native("C:\\dst\\sub"));
  fs::create_directory_symlink(outsideFolder, box_.Native("C:\\dst\\real\\inner"));

  CopyFolderTree(statusLine_, "C:\\src", "C:\\dst");

  EXPECT_FALSE(fs::is_symlink(box_.Native("C:\\dst\\f.txt")));
  EXPECT_EQ(Read("C:\\dst\\f.txt"), "new f");
  EXPECT_EQ(fixtures::ReadWhole(outsideFile), "outside file");
  EXPECT_TRUE(fs::is_empty(outsideFolder));
  EXPECT_EQ(
      SortedFailures(),
      (FailureList{
          {"C:\\dst\\real\\inner", "the target folder is a link, which the copy does not enter"},
          {"C:\\dst\\sub", "the target folder is a link, which the copy does not enter"}}));
}

// The folder the user chose may itself be a link: the copy goes below it as anywhere else.
TEST_F(CopyFolderTreeTest, ChosenFolderThatIsALinkIsCopiedInto) {
  Write("C:\\src\\sub\\f.txt", "f");
  const fs::path chosen = box_.MakeFolder("C:\\real");
  fs::create_directory_symlink(chosen, box_.Native("C:\\chosen"));
  CopyFolderTree(statusLine_, "C:\\src", "C:\\chosen\\src");
  EXPECT_EQ(fixtures::ReadWhole(chosen / "src" / "sub" / "f.txt"), "f");
  EXPECT_EQ(CopyFailureCount(), 0);
}

// A FIFO would hold the copy for ever and a device be read without end: neither is opened
// for reading, both are recorded, and the rest is copied.
TEST_F(CopyFolderTreeTest, SpecialFilesAreRecordedNeverRead) {
  Write("C:\\src\\plain.txt", "plain");
  ASSERT_EQ(mkfifo(box_.Native("C:\\src\\fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", box_.Native("C:\\src\\zero"));

  CopyFolderTree(statusLine_, "C:\\src", "C:\\dst");

  EXPECT_EQ(NamesIn("C:\\dst"), Texts{"plain.txt"});
  const std::string notRegular = "the source is not a regular file (a FIFO, socket or device)";
  EXPECT_EQ(SortedFailures(),
            (FailureList{{"C:\\dst\\fifo", notRegular}, {"C:\\dst\\zero", notRegular}}));
}

// Names holding a wildcard, or ending in a dot or a blank, are legal on Linux, but a Windows
// path would read them as a pattern or drop their ending and name another entry: such
// files and folders are passed over and recorded, never created empty nor copied over the
// entry they would name.
TEST_F(CopyFolderTreeTest, NamesNoWindowsPathCanNameAreRecordedNotCreated) {
  Write("C:\\src\\plain.txt", "plain");
  std::ofstream(box_.Native("C:\\src") / "star*.txt") << "star";
  fs::create_directories(box_.Native("C:\\src") / "what?");
  std::ofstream(box_.Native("C:\\src") / "what?" / "inside.txt") << "inside";
  std::ofstream(box_.Native("C:\\src") / "plain.txt.") << "dotted";
  std::ofstream(box_.Native("C:\\src") / "blank ") << "blank";
  fs::create_directories(box_.Native("C:\\src") / "folder.");

  CopyFolderTree(statusLine_, "C:\\src", "C:\\dst");

  EXPECT_EQ(NamesIn("C:\\dst"), Texts{"plain.txt"});
  EXPECT_EQ(Read("C:\\dst\\plain.txt"), "plain");
  const std::string wildcard =
      "the name holds a wildcard (* or ?), which Windows reads as a pattern";
  const std::string ending = "the name ends in a dot or a blank, which Windows drops";
  EXPECT_EQ(SortedFailures(), (FailureList{{"C:\\dst\\blank ", ending},
                                           {"C:\\dst\\folder.", ending},
                                           {"C:\\dst\\plain.txt.", ending},
                                           {"C:\\dst\\star*.txt", wildcard},
                                           {"C:\\dst\\what?", wildcard}}));
}

// Windows takes two names that differ only in letter case for one: the first listed is
// copied, and each later one is recorded with the name it clashes with, never copied over
// it. A file and a folder clash the same way.
TEST_F(CopyFolderTreeTest, NamesThatDifferOnlyInLetterCaseAreRecorded) {
  Write("C:\\src\\A.txt", "upper");
  Write("C:\\src\\a.txt", "lower");
  Write("C:\\src\\Notes", "a file");
  Write("C:\\src\\notes\\inside.txt", "a folder's file");
  Write("C:\\src\\Sub\\x.txt", "upper folder");
  Write("C:\\src\\sub\\y.txt", "lower folder");
  // Letters beyond ASCII fold as Wine folds them.
  Write("C:\\src\\\u00c9t\u00e9", "upper");
  Write("C:\\src\\\u00e9t\u00e9", "lower");
  Write("C:\\src\\\u0416", "upper");
  Write("C:\\src\\\u0436", "lower");

  CopyFolderTree(statusLine_, "C:\\src", "C:\\dst");

  EXPECT_EQ(NamesIn("C:\\dst"), (Texts{"A.txt", "Notes", "Sub", "\u00c9t\u00e9", "\u0416"}));
  EXPECT_EQ(Read("C:\\dst\\A.txt"), "upper");
  EXPECT_EQ(Read("C:\\dst\\Notes"), "a file");
  EXPECT_EQ(NamesIn("C:\\dst\\Sub"), Texts{"x.txt"});
  const auto clash = [](const std::string& with) {
    return "the name differs only in letter case from " + with +
           ", which Windows takes for the same name";
  };
  EXPECT_EQ(SortedFailures(), (FailureList{{"C:\\dst\\a.txt", clash("A.txt")},
                                           {"C:\\dst\\notes", clash("Notes")},
                                           {"C:\\dst\\sub", clash("Sub")},
                                           {"C:\\dst\\\u00e9t\u00e9", clash("\u00c9t\u00e9")},
                                           {"C:\\dst\\\u0436", clash("\u0416")}}));
}

// A Windows path of such a name opens a device under Wine: nothing is read or made.
TEST_F(CopyFolderTreeTest, ReservedDeviceNamesAreRecordedNeverOpened) {
  for (const char* name : {"CON", "nul.txt", "Com1", "aux .cfg", "conout$"}) {
    Write(std::string("C:\\src\\") + name, "a file of the payload");
  }
  Write("C:\\src\\prn\\inside.txt", "below a folder named as a device");
  Write("C:\\src\\console", "no device");

  CopyFolderTree(statusLine_, "C:\\src", "C:\\dst");

  EXPECT_EQ(NamesIn("C:\\dst"), Texts{"console"});
  const std::string device =
      "the name is a reserved device name, which Windows opens as the device";
  EXPECT_EQ(SortedFailures(), (FailureList{{"C:\\dst\\CON", device},
                                           {"C:\\dst\\Com1", device},
                                           {"C:\\dst\\aux .cfg", device},
                                           {"C:\\dst\\conout$", device},
                                           {"C:\\dst\\nul.txt", device},
                                           {"C:\\dst\\prn", device}}));
}

// As in Wine, a link that leads nowhere is no entry of its folder: nothing to copy.
TEST_F(CopyFolderTreeTest, DanglingLinkAndLinkLoopAreNoEntries) {
  box_.MakeFolder("C:\\src");
  fs::create_symlink(box_.Native("C:\\src") / "missing", box_.Native("C:\\src\\dangling"));
  fs::create_symlink("loop-b", box_.Native("C:\\src\\loop-a"));
  fs::create_symlink("loop-a", box_.Native("C:\\src\\loop-b"));
  CopyFolderTree(statusLine_, "C:\\src", "C:\\dst");
  EXPECT_TRUE(NamesIn("C:\\dst").empty());
  EXPECT_TRUE(Failures().empty());
}

// Such a name is legal on Linux, but a Windows path would read it as two components.
TEST_F(CopyFolderTreeTest, NameHoldingABackslashIsRecordedNotReinterpreted) {
  Write("C:\\src\\plain.txt", "plain");
  std::ofstream(box_.Native("C:\\src") / "back\\slash.txt") << "a name, not a path";
  CopyFolderTree(statusLine_, "C:\\src", "C:\\dst");
  EXPECT_EQ(NamesIn("C:\\dst"), std::vector<std::string>{"plain.txt"});
  EXPECT_EQ(Failures(),
            (FailureList{{"C:\\dst\\back\\slash.txt",
                          "the name holds a backslash, which Windows reads as a separator"}}));
}

// Leaves the process no free file descriptor while it lives, so that no folder can be
// opened to be listed, whoever runs the test, root included.
class NoFreeDescriptors {
 public:
  NoFreeDescriptors() {
    EXPECT_EQ(getrlimit(RLIMIT_NOFILE, &saved_), 0);
    const int lowestFree = open("/dev/null", O_RDONLY | O_CLOEXEC);
    EXPECT_GE(lowestFree, 0);
    close(lowestFree);
    rlimit none = saved_;
    none.rlim_cur = static_cast<rlim_t>(lowestFree);
    EXPECT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
  }
  ~NoFreeDescriptors() { setrlimit(RLIMIT_NOFILE, &saved_); }
  NoFreeDescriptors(const NoFreeDescriptors&) = delete;
  NoFreeDescriptors& operator=(const NoFreeDescriptors&) = delete;

 private:
  rlimit saved_{};
};

// A folder the system cannot list is recorded with the reason, not taken for an empty one;
// one that is empty, or holds only sub-folders, is no failure.
TEST_F(CopyFolderTreeTest, FolderTheSystemCannotListIsRecorded) {
  Write("C:\\src\\f.txt", "f");
  Write("C:\\src\\sub\\g.txt", "g");
  box_.MakeFolder("C:\\empty");
  box_.MakeFolder("C:\\folders\\only\\inner");
  // The drives are read from the prefix before, as a run reads them before it copies.
  ASSERT_NE(platform::GetLogicalDrives(), 0u);
  {
    // Nothing but the copy runs meanwhile: even a sanitizer's check may want a descriptor.
    const NoFreeDescriptors exhausted;
    CopyFolderTree(nullptr, "C:\\src", "C:\\dst");
  }
  EXPECT_TRUE(fs::is_empty(box_.Native("C:\\dst")));
  EXPECT_EQ(Failures(),
            (FailureList{{"C:\\dst", "the folder cannot be listed: too many files are open"}}));

  ForgetCopyFailures();
  CopyFolderTree(statusLine_, "C:\\empty", "C:\\copy of empty");
  CopyFolderTree(statusLine_, "C:\\folders", "C:\\copy of folders");
  EXPECT_TRUE(fs::is_directory(box_.Native("C:\\copy of folders\\only\\inner")));
  EXPECT_EQ(CopyFailureCount(), 0);
}

}  // namespace
