// Calls on single files and folders: attributes, rename, delete, identity, _access,
// _mkdir and the streams, with Windows paths and Windows' answers.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/system.h"
#include "tests/fixtures/sandbox_prefix.h"
#include "tests/platform/system_test_support.h"

namespace {
namespace fs = std::filesystem;
using namespace platform;
using fixtures::ReadWhole;

class FileCalls : public ::testing::Test {
 protected:
  FileCalls() {
    sandbox_.WriteFile("C:\\Dir\\old.txt", "old");
    sandbox_.WriteFile("C:\\Dir\\other.txt", "other");
    locked_ = sandbox_.WriteFile("C:\\Dir\\locked.txt", "locked");
    fs::permissions(locked_, fs::perms::owner_read | fs::perms::group_read);
  }

  fs::path Native(const std::string& windowsPath) const { return sandbox_.Native(windowsPath); }

  fixtures::SandboxPrefix sandbox_;
  fs::path locked_;
};

TEST_F(FileCalls, AttributesOfFilesAndFolders) {
  EXPECT_EQ(GetFileAttributesA("C:\\Dir\\old.txt"), FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(GetFileAttributesA("c:\\dir\\LOCKED.TXT"),
            FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(GetFileAttributesA("C:\\Dir"), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesA("C:\\"), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesA("C:\\Dir\\missing"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FileCalls, IdentityFollowsLinksAndLetterCase) {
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
  EXPECT_FALSE(GetFileIdentityA("C:\\Dir\\old.txt", nullptr));
}

TEST_F(FileCalls, AccessTellsExistenceAndTheReadOnlyBit) {
  struct Case {
    const char* path;
    int mode;
    int result;
    int error;
  };
  const Case cases[] = {
      {"C:\\Dir\\old.txt", 0, 0, 0},
      {"c:\\dir\\OLD.TXT", 6, 0, 0},
      {"C:\\Dir", 0, 0, 0},
      {"C:\\Dir", 2, 0, 0},
      {"C:\\Dir\\locked.txt", 4, 0, 0},
      {"C:\\Dir\\locked.txt", 2, -1, EACCES},
      {"C:\\Dir\\missing", 0, -1, ENOENT},
      {"C:\\Dir\\old.txt\\x", 0, -1, ENOENT},
      {"Q:\\Dir", 0, -1, ENOENT},
      {"C:\\Dir\\old.txt", 1, -1, EINVAL},
  };
  for (const Case& c : cases) {
    errno = 0;
    EXPECT_EQ(_access(c.path, c.mode), c.result) << c.path << " " << c.mode;
    if (c.result != 0) {
      EXPECT_EQ(errno, c.error) << c.path << " " << c.mode;
    }
  }
}

TEST_F(FileCalls, MakeFolderCreatesOneLevel) {
  EXPECT_EQ(_mkdir("C:\\dir\\New"), 0);
  EXPECT_TRUE(fs::is_directory(Native("C:\\Dir\\New")));
  struct Case {
    const char* path;
    int error;
  };
  const Case cases[] = {
      {"C:\\Dir\\New", EEXIST}, {"C:\\DIR\\NEW", EEXIST},     {"C:\\Dir\\old.txt", EEXIST},
      {"C:\\", EEXIST},         {"C:\\Missing\\New", ENOENT}, {"C:\\Dir\\old.txt\\New", ENOENT},
      {"Q:\\New", ENOENT},
  };
  for (const Case& c : cases) {
    errno = 0;
    EXPECT_EQ(_mkdir(c.path), -1) << c.path;
    EXPECT_EQ(errno, c.error) << c.path;
  }
  EXPECT_FALSE(fs::exists(Native("C:\\Missing")));
  const std::string tooLong = "C:\\" + std::string(257, 'n');
  errno = 0;
  EXPECT_EQ(_mkdir(tooLong.c_str()), -1);
  EXPECT_EQ(errno, ENAMETOOLONG);
}

TEST_F(FileCalls, StreamsAreBinary) {
  const std::string bytes("line\r\nnext\n\0\x1a\xff", 14);
  std::FILE* out = platform::fopen("c:\\dir\\Binary.dat", "wb");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(platform::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
  EXPECT_EQ(platform::fclose(out), 0);
  EXPECT_EQ(ReadWhole(Native("C:\\Dir\\Binary.dat")), bytes);

  std::FILE* in = platform::fopen("C:\\DIR\\BINARY.DAT", "rb");
  ASSERT_NE(in, nullptr);
  char buffer[64];
  EXPECT_EQ(platform::fread(buffer, 1, sizeof buffer, in), bytes.size());
  EXPECT_EQ(std::string(buffer, bytes.size()), bytes);
  EXPECT_EQ(platform::fread(buffer, 1, sizeof buffer, in), 0u);
  EXPECT_FALSE(std::ferror(in));
  EXPECT_EQ(platform::fclose(in), 0);
}

TEST_F(FileCalls, WritingTruncatesTheFileFoundInAnyCase) {
  std::FILE* out = platform::fopen("C:\\Dir\\OTHER.TXT", "wb");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(platform::fwrite("new", 1, 3, out), 3u);
  EXPECT_EQ(platform::fclose(out), 0);
  EXPECT_EQ(ReadWhole(Native("C:\\Dir\\other.txt")), "new");
  EXPECT_FALSE(fs::exists(Native("C:\\Dir\\OTHER.TXT")));
}

// Ours where Wine differs: a read-only file is refused for writing to everyone, root
// included, whom the system itself would let truncate it.
TEST_F(FileCalls, OpeningFailsAsOnWindows) {
  sandbox_.MakeFolder("C:\\Dir\\Sub");
  fs::create_symlink(Native("C:\\Dir\\Sub"), Native("C:\\Dir\\to-sub"));
  struct Case {
    std::string path;
    const char* mode;
    int error;
  };
  const Case cases[] = {
      {"C:\\Dir\\missing.txt", "rb", ENOENT},
      {"C:\\Nowhere\\x.txt", "wb", ENOENT},
      {"C:\\Dir\\old.txt\\x", "wb", ENOENT},
      {"Q:\\x.txt", "rb", ENOENT},
      {"C:\\Dir\\Sub", "rb", EACCES},
      {"C:\\Dir\\to-sub", "rb", EACCES},
      {"C:\\Dir\\Sub", "wb", EACCES},
      {"C:\\Dir\\locked.txt", "wb", EACCES},
      {"C:\\Dir\\locked.txt", "ab", EACCES},
      {"C:\\Dir\\locked.txt", "r+b", EACCES},
      {"C:\\" + std::string(257, 'n'), "wb", ENAMETOOLONG},
  };
  for (const Case& c : cases) {
    errno = 0;
    EXPECT_EQ(platform::fopen(c.path.c_str(), c.mode), nullptr) << c.path << " " << c.mode;
    EXPECT_EQ(errno, c.error) << c.path << " " << c.mode;
  }
  EXPECT_EQ(ReadWhole(locked_), "locked");
  std::FILE* in = platform::fopen("C:\\Dir\\locked.txt", "rb");
  ASSERT_NE(in, nullptr);
  platform::fclose(in);
}

// Reading opens regular files only, reached through links or not: a FIFO would hold the
// reader for ever, a device could be read without end, and neither is opened at all.
TEST_F(FileCalls, ReadingOpensRegularFilesOnly) {
  ASSERT_EQ(mkfifo(Native("C:\\Dir\\fifo").c_str(), 0600), 0);
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = Native("C:\\Dir\\socket").string();
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  fs::create_symlink("/dev/zero", Native("C:\\Dir\\zero"));
  fs::create_symlink(Native("C:\\Dir\\fifo"), Native("C:\\Dir\\to-fifo"));
  fs::create_symlink(Native("C:\\Dir\\other.txt"), Native("C:\\Dir\\to-other"));
  for (const char* path :
       {"C:\\Dir\\fifo", "C:\\Dir\\socket", "C:\\Dir\\zero", "C:\\Dir\\to-fifo", "/dev/null"}) {
    for (const char* mode : {"rb", "r"}) {
      errno = 0;
      EXPECT_EQ(platform::fopen(path, mode), nullptr) << path << " " << mode;
      EXPECT_EQ(errno, kNotRegularFileErrno) << path << " " << mode;
    }
  }
  close(listener);
  std::FILE* const viaLink = platform::fopen("C:\\Dir\\to-other", "rb");
  ASSERT_NE(viaLink, nullptr);
  char buffer[16];
  EXPECT_EQ(platform::fread(buffer, 1, sizeof buffer, viaLink), 5u);
  EXPECT_EQ(std::string(buffer, 5), "other");
  platform::fclose(viaLink);
}

// Writing never goes through a link of the file's own: what it leads to stays as it was.
TEST_F(FileCalls, WritingNeverFollowsALink) {
  const fs::path outside = sandbox_.WriteFile("C:\\Outside\\kept.txt", "kept");
  fs::create_symlink(outside, Native("C:\\Dir\\link"));
  for (const char* mode : {"wb", "ab", "r+b", "w+b"}) {
    errno = 0;
    EXPECT_EQ(platform::fopen("C:\\Dir\\link", mode), nullptr) << mode;
    EXPECT_EQ(errno, ELOOP) << mode;
  }
  EXPECT_EQ(ReadWhole(outside), "kept");
  EXPECT_TRUE(fs::is_symlink(Native("C:\\Dir\\link")));
}

}  // namespace
