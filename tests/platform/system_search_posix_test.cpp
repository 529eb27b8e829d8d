// The directory search over what only Linux has: mount points of the native file system,
// and the Wine prefix's own folder, which no listing shows.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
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

constexpr DWORD kFolder = FILE_ATTRIBUTE_DIRECTORY;
constexpr DWORD kLink = FILE_ATTRIBUTE_REPARSE_POINT;

// The only mount points an unprivileged test can rely on are the system's own; listing the
// root folder reads names and attributes and changes nothing.
TEST(MountPoints, AFolderOnAnotherFileSystemCarriesTheReparseAttribute) {
  struct stat root {};
  struct stat proc {};
  if (stat("/", &root) != 0 || stat("/proc", &proc) != 0 || root.st_dev == proc.st_dev) {
    GTEST_SKIP() << "/proc is not a file system of its own here";
  }
  bool seen = false;
  for (const Listed& entry : Search("/*")) {
    if (entry.name != "proc") continue;
    seen = true;
    EXPECT_EQ(entry.attributes & (kFolder | kLink), kFolder | kLink);
  }
  EXPECT_TRUE(seen);
  const std::vector<Listed> plain = Search("/proc");
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].attributes & (kFolder | kLink), kFolder | kLink);
  EXPECT_EQ(GetFileAttributesA("/proc") & (kFolder | kLink), kFolder | kLink);
  EXPECT_EQ(GetFileAttributesA("/") & kLink, 0u);
}

// As in Wine, the prefix's own folder is in no listing, whichever path reaches it: it
// holds every drive of the prefix once more. What lies inside it can still be named.
TEST(PrefixFolder, IsLeftOutOfEveryListing) {
  fixtures::SandboxPrefix sandbox;
  const fs::path root = fs::canonical(sandbox.Root());
  fs::create_directories(root / "home");
  fs::create_symlink(sandbox.Prefix(), root / "home" / "alias");
  fs::create_symlink(root, sandbox.Prefix() / "dosdevices" / "h:");
  RefreshSystemState();
  EXPECT_EQ(Names(Search("H:\\*")), (Strings{"home"}));
  EXPECT_EQ(Names(Search("H:\\home\\*.*")), (Strings{".", ".."}));
  EXPECT_EQ(Names(Search((root / "*").string())), (Strings{".", "..", "home"}));
  for (const std::string& path :
       {std::string("H:\\prefix"), std::string("H:\\PREFIX"), std::string("H:\\home\\alias"),
        std::string("H:\\pre*"), (root / "prefix").string()}) {
    DWORD error = 0;
    EXPECT_TRUE(Search(path, &error).empty()) << path;
    EXPECT_EQ(error, ERROR_FILE_NOT_FOUND) << path;
  }
  EXPECT_EQ(GetFileAttributesA("H:\\prefix"), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(Names(Search("H:\\prefix\\drive_c")), (Strings{"drive_c"}));
  EXPECT_EQ(Names(Search("H:\\prefix\\*.*")),
            (Strings{".", "..", "dosdevices", "drive_c", "system.reg"}));
}

}  // namespace
