// Calls on single files and folders: attributes, rename, delete, identity, _access,
// _mkdir and the streams, with Windows paths and Windows' answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/system.h"
#include "tests/fixtures/sandbox_prefix.h"
#include "tests/platform/system_files_fixture.h"
#include "tests/platform/system_test_support.h"

namespace {
namespace fs = std::filesystem;
using namespace platform;
using fixtures::ReadWhole;
using system_tests::FileCalls;

// The lookups ignore letter case, and the read-only bit comes from the permissions the fixture
// left on locked.txt, reported beside the archive bit and not in place of it.
TEST_F(FileCalls, AttributesOfFilesAndFolders) {
  EXPECT_EQ(GetFileAttributesA("C:\\Dir\\old.txt"), FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(GetFileAttributesA("c:\\dir\\LOCKED.TXT"),
            FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(GetFileAttributesA("C:\\Dir"), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesA("C:\\"), FILE_ATTRIBUTE_DIRECTORY);
  // The last name is missing from a folder that exists, hence "file not found"; a file used as a
  // folder, as below, gives "path not found" instead.
  EXPECT_EQ(GetFileAttributesA("C:\\Dir\\missing"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // A separator after a file's name asks for a folder, which is not there.
  EXPECT_EQ(GetFileAttributesA("C:\\Dir\\old.txt\\"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // A forward slash counts as a separator just as the backslash does.
  EXPECT_EQ(GetFileAttributesA("C:\\Dir\\old.txt/"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // After a folder's name the trailing separator changes nothing.
  EXPECT_EQ(GetFileAttributesA("C:\\Dir\\"), FILE_ATTRIBUTE_DIRECTORY);
}

// Win32 finds a reserved device in place of any entry so named, but only in a folder that
// exists (Wine 8 measured: a missing folder, or a file in its place, is a path not found).
TEST_F(FileCalls, DevicesAreFoundOnlyInAFolderThatExists) {
  struct Case {
    const char* path;
    const char* found;  // the name FindFirstFileA gives, or nullptr when it finds nothing
  };
  // The name found keeps the letters as typed but loses the extension and the blanks before it:
  // "Aux .cfg" gives "Aux", "nul.txt" gives "nul". The last three rows fail for their folder:
  // missing, missing two levels deep, or a file.
  const Case kCases[] = {
      {"C:\\CON", "CON"},
      {"C:\\Dir\\nul.txt", "nul"},
      {"c:\\dir\\Aux .cfg", "Aux"},
      {"C:\\missing\\COM1", nullptr},
      {"C:\\missing\\deeper\\nul", nullptr},
      {"C:\\Dir\\old.txt\\CON", nullptr},
  };
  for (const Case& c : kCases) {
    WIN32_FIND_DATAA entry{};
    const HANDLE search = FindFirstFileA(c.path, &entry);
    if (c.found != nullptr) {
      ASSERT_NE(search, INVALID_HANDLE_VALUE) << c.path;
      // The entry was filled by FindFirstFileA itself, so the search can be closed before the name
      // is compared.
      FindClose(search);
      EXPECT_STREQ(entry.cFileName, c.found) << c.path;
      EXPECT_EQ(GetFileAttributesA(c.path), FILE_ATTRIBUTE_ARCHIVE) << c.path;
      EXPECT_EQ(platform::_access(c.path, 0), 0) << c.path;
      continue;
    }
    EXPECT_EQ(search, INVALID_HANDLE_VALUE) << c.path;
    // The last error is read straight after the search, before the attribute call below can set it
    // anew.
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND) << c.path;
    EXPECT_EQ(GetFileAttributesA(c.path), INVALID_FILE_ATTRIBUTES) << c.path;
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND) << c.path;
    errno = 0;
    EXPECT_EQ(platform::_access(c.path, 0), -1) << c.path;
    EXPECT_EQ(errno, ENOENT) << c.path;
    EXPECT_EQ(platform::_mkdir(c.path), -1) << c.path;
    EXPECT_EQ(errno, ENOENT) << c.path;
  }
}

// A file's identity is its volume together with its index: the link and the name in other letters
// both lead to other.txt, so both parts agree.
TEST_F(FileCalls, IdentityFollowsLinksAndLetterCase) {
  // The skip leaves the test body at once, so no link is attempted where none can be made.
  if (!fixtures::PosixEntriesCanBeMade()) GTEST_SKIP() << "only Linux makes such entries";
  fs::create_symlink(Native("C:\\Dir\\other.txt"), Native("C:\\Dir\\link"));
  FileIdentity viaLink{};
  FileIdentity viaName{};
  FileIdentity other{};
  ASSERT_TRUE(GetFileIdentityA("C:\\Dir\\link", &viaLink));
  ASSERT_TRUE(GetFileIdentityA("c:/dir/OTHER.txt", &viaName));
  ASSERT_TRUE(GetFileIdentityA("C:\\Dir\\old.txt", &other));
  EXPECT_EQ(viaLink.volume, viaName.volume);
  EXPECT_EQ(viaLink.index, viaName.index);
  EXPECT_NE(viaLink.index, other.index);
  // Without a place to put the identity the call fails, even for a file that exists.
  EXPECT_FALSE(GetFileIdentityA("C:\\Dir\\old.txt", nullptr));
}

TEST_F(FileCalls, AccessTellsExistenceAndTheReadOnlyBit) {
  struct Case {
    const char* path;
    int mode;
    int result;
    // Compared after a failure and not otherwise, so the 0 in the successful rows is a filler.
    int error;
  };
  // Mode 0 asks for existence, 2 for writing, 4 for reading and 6 for both; 1 is none of these and
  // gives EINVAL. For locked.txt, 4 succeeds and 2 gives EACCES, while a folder passes mode 2.
  const Case cases[] = {
      {"C:\\Dir\\old.txt", 0, 0, 0},
      {"c:\\dir\\OLD.TXT", 6, 0, 0},
      {"C:\\Dir", 0, 0, 0},
      {"C:\\Dir", 2, 0, 0},
      {"C:\\Dir\\locked.txt", 4, 0, 0},
      {"C:\\Dir\\locked.txt", 2, -1, EACCES},
      {"C:\\Dir\\missing", 0, -1, ENOENT},
      {"C:\\Dir\\old.txt\\x", 0, -1, ENOENT},
      {"C:\\Dir\\old.txt\\", 0, -1, ENOENT},
      {"C:\\Dir\\", 0, 0, 0},
      {"Q:\\Dir", 0, -1, ENOENT},
      {"C:\\Dir\\old.txt", 1, -1, EINVAL},
  };
  for (const Case& c : cases) {
    errno = 0;
    EXPECT_EQ(platform::_access(c.path, c.mode), c.result) << c.path << " " << c.mode;
    if (c.result != 0) {
      EXPECT_EQ(errno, c.error) << c.path << " " << c.mode;
    }
  }
}

TEST_F(FileCalls, MakeFolderCreatesOneLevel) {
  EXPECT_EQ(platform::_mkdir("C:\\dir\\New"), 0);
  EXPECT_TRUE(fs::is_directory(Native("C:\\Dir\\New")));
  struct Case {
    const char* path;
    int error;
  };
  // The first two rows rely on the folder made above. Whatever stands at the name, folder, file or
  // root, gives EEXIST; a parent that is missing or is a file gives ENOENT.
  const Case cases[] = {
      {"C:\\Dir\\New", EEXIST}, {"C:\\DIR\\NEW", EEXIST},     {"C:\\Dir\\old.txt", EEXIST},
      {"C:\\", EEXIST},         {"C:\\Missing\\New", ENOENT}, {"C:\\Dir\\old.txt\\New", ENOENT},
      {"Q:\\New", ENOENT},
  };
  for (const Case& c : cases) {
    errno = 0;
    EXPECT_EQ(platform::_mkdir(c.path), -1) << c.path;
    EXPECT_EQ(errno, c.error) << c.path;
  }
  // The refused "C:\Missing\New" must not have left its parent behind.
  EXPECT_FALSE(fs::exists(Native("C:\\Missing")));
  // 3 + 257 = 260 characters, one more than the 259 that MAX_PATH leaves beside the terminator.
  const std::string tooLong = "C:\\" + std::string(257, 'n');
  errno = 0;
  EXPECT_EQ(platform::_mkdir(tooLong.c_str()), -1);
  EXPECT_EQ(errno, ENAMETOOLONG);
}

// A destination typed relative to the current folder is reached where the system resolves
// it, by every call a run makes into it, its tree held: "\name" from the current drive's
// root, "X:name" from that drive's current folder, "..\name" from the one above.
TEST_F(FileCalls, RelativePathsReachWhereTheSystemResolvesThem) {
  struct Case {
    const char* name;
    const char* typed;
    const char* landing;
  };
  // The landings follow from C:\Dir\Sub being current. They are three different folders, so each
  // _mkdir below can succeed, and a path resolved to the wrong place shows as a missing folder.
  const Case cases[] = {
      {"FromTheCurrentDrivesRoot", "\\Host", "C:\\Host"},
      {"OnTheCurrentDrive", "C:Host", "C:\\Dir\\Sub\\Host"},
      {"Up", "..\\Host", "C:\\Dir\\Host"},
  };
  sandbox_.MakeFolder("C:\\Dir\\Sub");
  // A named object, so that it lives through the whole loop: what the typed paths mean depends on
  // it.
  const system_tests::CurrentFolder inside(Native("C:\\Dir\\Sub"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string typed = c.typed;
    ASSERT_EQ(platform::_mkdir(c.typed), 0) << errno;
    ASSERT_TRUE(fs::is_directory(Native(c.landing)));
    EXPECT_EQ(system_tests::Search(typed).size(), 1u);
    // Taken before anything is made inside, so that the subfolder, the stream and the replacement
    // below all go into a held tree. Each round's lock takes the place of the one before.
    EXPECT_TRUE(LockInstallationFolder(c.typed));
    EXPECT_EQ(platform::_mkdir((typed + "\\rp").c_str()), 0) << errno;
    std::FILE* const file = platform::fopen((typed + "\\rp\\new.txt").c_str(), "wb");
    ASSERT_NE(file, nullptr) << errno;
    platform::fclose(file);
    // Nothing is written to the replacement: where it lands is what counts, not its content.
    ReplacementFile* const replacement =
        CreateReplacementFile((typed + "\\rp\\replaced.txt").c_str(), nullptr);
    ASSERT_NE(replacement, nullptr) << errno;
    EXPECT_EQ(CommitReplacementFile(replacement), CommitResult::Committed);
    // "*.*" matches "." and ".." too, so two files give four names.
    std::vector<std::string> names = system_tests::Names(system_tests::Search(typed + "\\rp\\*.*"));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "new.txt", "replaced.txt"}));
    EXPECT_TRUE(fs::exists(Native(c.landing) / "rp" / "replaced.txt"));
  }
  // The lock is let go, so that the sandbox can be removed.
  LockInstallationFolder("C:\\missing");
  // Of the three cases just "C:Host" lands in the current folder. On Linux a backslash is an
  // ordinary character in a name, so a path passed on untranslated would show here as an entry
  // such as "..\Host".
  std::vector<std::string> current;
  for (const fs::directory_entry& entry : fs::directory_iterator(Native("C:\\Dir\\Sub"))) {
    current.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(current, std::vector<std::string>{"Host"});
}

TEST_F(FileCalls, StreamsAreBinary) {
  // The length is given because the literal holds a null, which would otherwise end the string
  // after 11 bytes. The bytes are those a text mode could alter or stop at: both line ends, the
  // null, 0x1a and 0xff.
  const std::string bytes("line\r\nnext\n\0\x1a\xff", 14);
  std::FILE* out = platform::fopen("c:\\dir\\Binary.dat", "wb");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(platform::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
  EXPECT_EQ(platform::fclose(out), 0);
  // Read after fclose, which flushes what the stream still buffered.
  EXPECT_EQ(ReadWhole(Native("C:\\Dir\\Binary.dat")), bytes);

  std::FILE* in = platform::fopen("C:\\DIR\\BINARY.DAT", "rb");
  ASSERT_NE(in, nullptr);
  char buffer[64];
  EXPECT_EQ(platform::fread(buffer, 1, sizeof buffer, in), bytes.size());
  EXPECT_EQ(std::string(buffer, bytes.size()), bytes);
  // At the end of the file a read gives 0, and ferror tells that end from a failure.
  EXPECT_EQ(platform::fread(buffer, 1, sizeof buffer, in), 0u);
  EXPECT_FALSE(std::ferror(in));
  EXPECT_EQ(platform::fclose(in), 0);
}

TEST_F(FileCalls, WritingTruncatesTheFileFoundInAnyCase) {
  std::FILE* out = platform::fopen("C:\\Dir\\OTHER.TXT", "wb");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(platform::fwrite("new", 1, 3, out), 3u);
  EXPECT_EQ(platform::fclose(out), 0);
  // "new" is shorter than the old "other": without truncation the file would read "newer".
  EXPECT_EQ(ReadWhole(Native("C:\\Dir\\other.txt")), "new");
  // The file keeps its name; no second one in other letters appears beside it.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(Native("C:\\Dir"))) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"locked.txt", "old.txt", "other.txt"}));
}

// Ours where Wine differs: a read-only file is refused for writing to everyone, root
// included, whom the system itself would let truncate it.
TEST_F(FileCalls, OpeningFailsAsOnWindows) {
  sandbox_.MakeFolder("C:\\Dir\\Sub");
  struct Case {
    // A string and not a pointer, since the overlong path is built at run time.
    std::string path;
    const char* mode;
    int error;
  };
  // A mode that creates files still needs the parent folder, hence ENOENT for "wb" in C:\Nowhere.
  // A folder gives EACCES for reading as for writing, and locked.txt refuses each writing mode
  // tried: truncating, appending and updating.
  const Case cases[] = {
      {"C:\\Dir\\missing.txt", "rb", ENOENT}, {"C:\\Nowhere\\x.txt", "wb", ENOENT},
      {"C:\\Dir\\old.txt\\x", "wb", ENOENT},  {"Q:\\x.txt", "rb", ENOENT},
      {"C:\\Dir\\Sub", "rb", EACCES},         {"C:\\Dir\\Sub", "wb", EACCES},
      {"C:\\Dir\\locked.txt", "wb", EACCES},  {"C:\\Dir\\locked.txt", "ab", EACCES},
      {"C:\\Dir\\locked.txt", "r+b", EACCES}, {"C:\\" + std::string(257, 'n'), "wb", ENAMETOOLONG},
  };
  for (const Case& c : cases) {
    errno = 0;
    EXPECT_EQ(platform::fopen(c.path.c_str(), c.mode), nullptr) << c.path << " " << c.mode;
    EXPECT_EQ(errno, c.error) << c.path << " " << c.mode;
  }
  // The refusal must come before any truncation, so the content is intact after the "wb" attempt.
  EXPECT_EQ(ReadWhole(locked_), "locked");
  std::FILE* in = platform::fopen("C:\\Dir\\locked.txt", "rb");
  ASSERT_NE(in, nullptr);
  platform::fclose(in);
}

}  // namespace
