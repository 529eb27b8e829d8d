// Calls on single files where only Linux can put the entries: FIFOs, sockets, devices and
// links, which reading refuses and writing never goes through.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/system.h"
#include "tests/fixtures/impostor_entries.h"
#include "tests/fixtures/sandbox_prefix.h"
#include "tests/platform/system_files_fixture.h"

namespace {
namespace fs = std::filesystem;
using namespace platform;
using fixtures::ReadWhole;
using system_tests::FileCalls;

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

// Writing opens regular files only, and the open never waits: a FIFO without a reader
// would hold a blocking open for ever, one with a reader would take what is written, and
// what stood there is left as it was.
TEST_F(FileCalls, WritingOpensRegularFilesOnlyWithoutWaiting) {
  const fs::path fifo = Native("C:\\Dir\\fifo");
  const fs::path readFifo = Native("C:\\Dir\\read-fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(readFifo.c_str(), 0600), 0);
  const int reader = open(readFifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const fixtures::ChildCall call = fixtures::CallInChild(std::chrono::seconds(10), [] {
    std::string opened;
    for (const char* path : {"C:\\Dir\\fifo", "C:\\Dir\\read-fifo", "/dev/null"}) {
      for (const char* mode : {"wb", "ab", "r+b", "w+b"}) {
        errno = 0;
        std::FILE* const stream = platform::fopen(path, mode);
        if (stream != nullptr || errno != kNotRegularFileErrno) {
          opened += std::string(path) + " " + mode + "; ";
        }
      }
    }
    return opened;
  });
  close(reader);
  EXPECT_TRUE(call.ended) << "an open waited";
  EXPECT_EQ(call.result, "");
  EXPECT_TRUE(fs::is_fifo(fifo));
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

// A link to a folder opens as the folder would: not at all.
TEST_F(FileCalls, OpeningALinkToAFolderFailsAsOnWindows) {
  sandbox_.MakeFolder("C:\\Dir\\Sub");
  fs::create_symlink(Native("C:\\Dir\\Sub"), Native("C:\\Dir\\to-sub"));
  errno = 0;
  EXPECT_EQ(platform::fopen("C:\\Dir\\to-sub", "rb"), nullptr);
  EXPECT_EQ(errno, EACCES);
}

// The look at an open stream gives the file as it is: after another process grew it, of a
// stream written to (opened where a stream read from, never looked at, was just closed),
// and of each of two streams open at once.
TEST_F(FileCalls, TheLookAtAnOpenStreamIsOfTheFileAsItIs) {
  const auto bytesOf = [](std::FILE* stream) {
    OpenFileState state{};
    EXPECT_TRUE(GetOpenFileState(stream, &state));
    return state.bytes;
  };
  std::FILE* const read = platform::fopen("C:\\Dir\\other.txt", "rb");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(bytesOf(read), 5u);
  std::ofstream(Native("C:\\Dir\\other.txt"), std::ios::app) << " grown";
  EXPECT_EQ(bytesOf(read), 11u);
  platform::fclose(read);

  platform::fclose(platform::fopen("C:\\Dir\\other.txt", "rb"));
  std::FILE* const written = platform::fopen("C:\\Dir\\new.txt", "wb");
  ASSERT_NE(written, nullptr);
  ASSERT_EQ(platform::fwrite("written", 1, 7, written), 7u);
  ASSERT_EQ(std::fflush(written), 0);
  EXPECT_EQ(bytesOf(written), 7u);
  platform::fclose(written);

  std::FILE* const first = platform::fopen("C:\\Dir\\other.txt", "rb");
  std::FILE* const second = platform::fopen("C:\\Dir\\new.txt", "rb");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(bytesOf(first), 11u);
  EXPECT_EQ(bytesOf(second), 7u);
  platform::fclose(first);
  platform::fclose(second);
}

}  // namespace
