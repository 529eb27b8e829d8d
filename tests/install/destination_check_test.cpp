// The destination's path rules: the check over real sandbox folders, what it normalises
// and what it refuses, and the cut that turns a candidate into its folder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "install/destination_choice.h"
#include "tests/fixtures/sandbox_prefix.h"

namespace {

struct CheckCase {
  std::string typed;
  std::string normalised;
  int usable;
};

class DestinationCheck : public ::testing::Test {
 protected:
  DestinationCheck() {
    sandbox_.MakeFolder("C:\\existing");
    sandbox_.WriteFile("C:\\file.txt", "content");
    sandbox_.WriteFile("C:\\kelvo", "a file where the default folder would go");
    nativeFolder_ = (sandbox_.Root() / "native folder").string();
    std::filesystem::create_directories(nativeFolder_);
    nativeFile_ = sandbox_.WriteFile("C:\\native.txt", "content").string();
  }

  void ExpectCases(const std::vector<CheckCase>& cases) {
    for (const CheckCase& check : cases) {
      SCOPED_TRACE("typed: \"" + check.typed + "\"");
      Path path = {};
      ASSERT_LT(check.typed.size(), sizeof path);
      std::memcpy(path, check.typed.c_str(), check.typed.size() + 1);
      EXPECT_EQ(CheckDestinationPath(path), check.usable);
      EXPECT_EQ(std::string(path), check.normalised);
    }
  }

  fixtures::SandboxPrefix sandbox_;
  std::string nativeFolder_;
  std::string nativeFile_;
};

TEST_F(DestinationCheck, BareDrivesBecomeTheirKelvoFolderUnsearched) {
  ExpectCases({
      {"C:", "C:\\kelvo", 1},
      {"C:\\", "C:\\kelvo", 1},
      {"C:/", "C:\\kelvo", 1},
      {"c:", "c:\\kelvo", 1},
      // One drive-relative character is taken for a bare drive too.
      {"C:x", "C:\\kelvo", 1},
      // Only one separator goes, which still leaves a bare drive.
      {"C:\\\\", "C:\\kelvo", 1},
      // A drive that does not exist is not looked at either.
      {"Q:", "Q:\\kelvo", 1},
  });
}

TEST_F(DestinationCheck, OneTrailingSeparatorIsRemoved) {
  ExpectCases({
      {"C:\\existing\\", "C:\\existing", 1},
      {"C:\\existing/", "C:\\existing", 1},
      // The second separator stays, and a path ending in one finds nothing.
      {"C:\\existing\\\\", "C:\\existing\\", 1},
      {"C:\\file.txt\\", "C:\\file.txt", 0},
      {"\\", "", 1},
  });
}

TEST_F(DestinationCheck, ExistingEntriesDecideByTheirFolderAttribute) {
  ExpectCases({
      {"C:\\existing", "C:\\existing", 1},
      {"C:\\EXISTING", "C:\\EXISTING", 1},
      {"C:\\file.txt", "C:\\file.txt", 0},
      {"C:\\FILE.TXT", "C:\\FILE.TXT", 0},
      {"C:\\kelvo", "C:\\kelvo", 0},
      {"C:\\nothing", "C:\\nothing", 1},
      {"C:\\nothing\\below", "C:\\nothing\\below", 1},
      {"C:xy", "C:xy", 1},
      {"", "", 1},
  });
}

// As Windows drops them from each component, once and first, so that the folder checked is
// the one every path below the destination then reaches.
TEST_F(DestinationCheck, TrailingDotsAndBlanksGoFirst) {
  ExpectCases({
      {"C:\\existing..", "C:\\existing", 1},
      {"C:\\existing. .\\", "C:\\existing", 1},
      {"C:\\existing.\\new..", "C:\\existing\\new", 1},
      {"C:\\file.txt.", "C:\\file.txt", 0},
      {"C:\\file.txt.\\", "C:\\file.txt", 0},
      {"C:.", "C:\\kelvo", 1},
  });
}

TEST_F(DestinationCheck, NativePathsAreCheckedAsTheyAre) {
  ExpectCases({
      {nativeFolder_, nativeFolder_, 1},
      {nativeFolder_ + "/", nativeFolder_, 1},
      {nativeFile_, nativeFile_, 0},
      {nativeFolder_ + "/missing", nativeFolder_ + "/missing", 1},
  });
}

TEST(CandidateCut, KeepsTheFolderPartUpToTheLastSeparatorOrAfterAColon) {
  const struct {
    const char* candidate;
    const char* folder;
  } cases[] = {
      {"C:\\Program Files\\Tintara\\tolvanConfiguration.dll", "C:\\Program Files\\Tintara"},
      {"D:\\Host\\resource", "D:\\Host"},
      {"D:/Host/resource", "D:/Host"},
      {"D:\\mixed/resource", "D:\\mixed"},
      {"E:\\resource", "E:"},
      {"E:\\tolvanConfiguration.dll", "E:"},
      {"E:tolvanConfiguration.dll", "E:"},
      {"C:\\a:b", "C:\\a:"},
      {"C:\\trailing\\", "C:\\trailing"},
      {"/native/folder/resource", "/native/folder"},
      {"no separator", ""},
      {"", ""},
  };
  for (const auto& check : cases) {
    SCOPED_TRACE(check.candidate);
    Path folder;
    std::memset(folder, 'x', sizeof folder);
    CutAtLastSeparator(check.candidate, folder);
    EXPECT_STREQ(folder, check.folder);
  }
}

}  // namespace
