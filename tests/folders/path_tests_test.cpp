// FileExists and FolderExists: one directory search on the path itself.
#include "folders/path_tests.h"

#include <gtest/gtest.h>

#include "tests/fixtures/sandbox_prefix.h"

namespace {

struct Case {
  const char* path;
  int file;
  int folder;
};

TEST(PathTests, AnswerFromTheFirstEntryTheSearchFinds) {
  fixtures::SandboxPrefix box;
  box.WriteFile("C:\\dir\\file.txt", "f");
  box.MakeFolder("C:\\dir\\sub");
  box.WriteFile("C:\\dir\\f1.txt", "1");
  box.MakeFolder("C:\\dir\\f2");
  box.AddDrive('E', "hd");

  const Case cases[] = {
      {"C:\\dir\\file.txt", 1, 0},
      {"C:\\dir\\sub", 1, 1},
      {"C:\\dir", 1, 1},
      {"c:\\DIR\\Sub", 1, 1},
      {"C:/dir/sub", 1, 1},
      {"C:\\dir\\missing", 0, 0},
      {"C:\\missing\\sub", 0, 0},
      {"Q:\\dir", 0, 0},
      {"", 0, 0},
      // Roots and trailing separators find nothing.
      {"C:\\", 0, 0},
      {"E:\\", 0, 0},
      {"C:\\dir\\", 0, 0},
      {"C:\\dir\\sub\\", 0, 0},
      {"C:\\dir\\file.txt\\", 0, 0},
      // Wildcards match, and only the first entry found counts for FolderExists.
      {"C:\\dir\\*.txt", 1, 0},
      {"C:\\dir\\s?b", 1, 1},
      {"C:\\dir\\f*", 1, 0},
      {"C:\\dir\\f2*", 1, 1},
      {"C:\\dir\\*.none", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileExists(c.path), c.file) << c.path;
    EXPECT_EQ(FolderExists(c.path), c.folder) << c.path;
  }
}

}  // namespace
