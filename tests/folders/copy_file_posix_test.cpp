// Copying one file where only Linux can set the case up: a sparse source, whose holes stay
// holes, a sparse source whose data does not fit on the destination's disk, and a copy to
// another file system, between which the system will not copy bytes itself.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "folders/copy_file.h"
#include "tests/fixtures/private_mounts.h"
#include "tests/folders/copy_fixture.h"

namespace {

namespace fs = std::filesystem;
using copy_testing::CopyTest;
using copy_testing::RandomBytes;

constexpr std::uintmax_t kSparseLength = std::uintmax_t{256} << 20;

// Where a sparse source holds data: its offset and its bytes.
using Extents = std::vector<std::pair<std::uintmax_t, std::string>>;

// Data at the start, across block boundaries at an offset no page starts at (with a page
// of zeros inside, which the source holds and a copy need not), and at the very end.
Extents SomeData(std::size_t middleBytes) {
  std::string middle = RandomBytes(middleBytes, 21);
  middle.replace(kCopyBlockBytes, 4096, 4096, '\0');
  return {{0, RandomBytes(100, 20)},
          {(std::uintmax_t{64} << 20) + 1234, middle},
          {kSparseLength - 10, RandomBytes(10, 22)}};
}

std::uintmax_t AllocatedBytes(const fs::path& file) {
  struct stat status {};
  EXPECT_EQ(stat(file.c_str(), &status), 0) << file;
  return static_cast<std::uintmax_t>(status.st_blocks) * 512;
}

// Whether two files hold the same bytes, read a block at a time.
bool SameBytes(const fs::path& first, const fs::path& second) {
  std::ifstream a(first, std::ios::binary);
  std::ifstream b(second, std::ios::binary);
  std::string blockA(kCopyBlockBytes, '\0');
  std::string blockB(kCopyBlockBytes, '\0');
  while (a && b) {
    a.read(&blockA[0], kCopyBlockBytes);
    b.read(&blockB[0], kCopyBlockBytes);
    if (a.gcount() != b.gcount() || blockA.compare(0, a.gcount(), blockB, 0, b.gcount()) != 0) {
      return false;
    }
  }
  return a.eof() && b.eof();
}

class CopyOneFilePosixTest : public CopyTest {
 protected:
  // Writes a source of kSparseLength bytes that are holes but for `extents`.
  fs::path WriteSparse(const std::string& windowsPath, const Extents& extents) const {
    const fs::path path = Write(windowsPath, "");
    {
      std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
      for (const auto& [offset, bytes] : extents) {
        file.seekp(static_cast<std::streamoff>(offset));
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      }
    }
    fs::resize_file(path, kSparseLength);
    return path;
  }
};

// The copy holds the source's bytes in about the room the source takes, not its length,
// whether it is new or replaces a target that held no holes.
TEST_F(CopyOneFilePosixTest, SparseSourceKeepsItsHoles) {
  const fs::path source = WriteSparse("C:\\src\\sparse.bin", SomeData(3 * kCopyBlockBytes + 5));
  const std::uintmax_t held = AllocatedBytes(source);
  ASSERT_LT(held, kSparseLength / 100) << "the file system keeps no holes";
  for (const bool oldTarget : {false, true}) {
    SCOPED_TRACE(oldTarget ? "over an old target" : "new");
    box_.MakeFolder("C:\\dst");
    if (oldTarget) Write("C:\\dst\\sparse.bin", RandomBytes(1 << 20, 23));
    ASSERT_EQ(CopyOneFile("C:\\src\\sparse.bin", "C:\\dst\\sparse.bin"), 1);
    const fs::path target = box_.Native("C:\\dst\\sparse.bin");
    EXPECT_EQ(fs::file_size(target), kSparseLength);
    EXPECT_TRUE(SameBytes(source, target));
    EXPECT_LE(AllocatedBytes(target), held + 64 * 1024);
    fs::remove_all(box_.Native("C:\\dst"));
  }
  EXPECT_TRUE(TemporaryFilesBelow(box_.Root()).empty());
}

// On a destination disk of 2 MiB, a sparse source of 256 MiB whose data fits is copied;
// one whose data does not is found not to fit before the old target is touched: the
// target keeps its old content, nothing of the copy is left, and the room is free again.
TEST_F(CopyOneFilePosixTest, SparseSourceOnAFullDiskLeavesTheOldTarget) {
  const std::string why = fixtures::EnterPrivateMounts();
  if (!why.empty()) GTEST_SKIP() << why;
  const fs::path destination = box_.MakeFolder("C:\\dst");
  const fixtures::Mount small(destination, "tmpfs", "tmpfs", 0, "size=2m");
  ASSERT_TRUE(small.Made()) << small.Error();
  const std::string old = RandomBytes(100 * 1024, 24);
  struct Case {
    const char* name;
    std::size_t middleBytes;
    bool fits;
  } const cases[] = {
      {"data that fits", std::size_t{1} << 20, true},
      {"data that does not fit", std::size_t{3} << 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path source = WriteSparse("C:\\src\\sparse.bin", SomeData(c.middleBytes));
    Write("C:\\dst\\sparse.bin", old);
    const fs::space_info before = fs::space(destination);
    ForgetCopyFailures();
    const int copied = CopyOneFile("C:\\src\\sparse.bin", "C:\\dst\\sparse.bin");
    const fs::path target = box_.Native("C:\\dst\\sparse.bin");
    EXPECT_TRUE(TemporaryFilesBelow(destination).empty());
    if (c.fits) {
      EXPECT_EQ(copied, 1);
      EXPECT_TRUE(SameBytes(source, target));
      continue;
    }
    EXPECT_EQ(copied, 0);
    EXPECT_EQ(Read("C:\\dst\\sparse.bin"), old);
    EXPECT_EQ(fs::space(destination).available, before.available);
    ASSERT_EQ(Failures().size(), 1u);
    EXPECT_EQ(Failures().back().second, "the target cannot be written: No space left on device");
  }
}

}  // namespace

// Where the system copies the bytes itself, and where it refuses (from this file system to
// a tmpfs, another one) and the copy reads and writes them: every size arrives whole, the
// permission bits with it, and a full disk fails the copy, leaving nothing behind.
TEST_F(CopyOneFilePosixTest, EveryFileArrivesWholeWhetherTheSystemCopiesItOrNot) {
  const std::string why = fixtures::EnterPrivateMounts();
  if (!why.empty()) GTEST_SKIP() << why;
  const fs::path elsewhere = box_.MakeFolder("C:\\elsewhere");
  const fixtures::Mount small(elsewhere, "tmpfs", "tmpfs", 0, "size=2m");
  ASSERT_TRUE(small.Made()) << small.Error();
  struct Case {
    const char* name;
    const char* target;
    std::size_t bytes;
    int copied;
  } const cases[] = {
      {"on the same file system, one byte", "C:\\dst\\f.bin", 1, 1},
      {"on the same file system, a block and a byte", "C:\\dst\\f.bin", kCopyBlockBytes + 1, 1},
      {"on the same file system, three blocks", "C:\\dst\\f.bin", 3 * kCopyBlockBytes, 1},
      {"on another one, one byte", "C:\\elsewhere\\f.bin", 1, 1},
      {"on another one, a block and a byte", "C:\\elsewhere\\f.bin", kCopyBlockBytes + 1, 1},
      {"on another one, more than it holds", "C:\\elsewhere\\f.bin", 3 << 20, 0},
  };
  box_.MakeFolder("C:\\dst");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string content = RandomBytes(c.bytes, static_cast<unsigned>(c.bytes));
    const fs::path source = Write("C:\\src\\f.bin", content);
    fs::permissions(source, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const fs::path target = box_.Native(c.target);
    fs::remove(target);
    ForgetCopyFailures();
    EXPECT_EQ(CopyOneFile("C:\\src\\f.bin", c.target), c.copied);
    EXPECT_TRUE(TemporaryFilesBelow(target.parent_path()).empty());
    if (c.copied == 0) {
      EXPECT_FALSE(fs::exists(target));
      ASSERT_EQ(Failures().size(), 1u);
      EXPECT_EQ(Failures().back().second, "the target cannot be written: No space left on device");
      continue;
    }
    EXPECT_EQ(Read(c.target), content);
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  }
}
