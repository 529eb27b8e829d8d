// FormatToString: printf-style formatting into string objects, never cut.
#include "support/format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(FormatToString, ComposesPathsAndFigures) {
  EXPECT_EQ(FormatToString("%s\\%s", "C:\\kelvo", "tolvanConfiguration.dll"),
            "C:\\kelvo\\tolvanConfiguration.dll");
  EXPECT_EQ(FormatToString("%d files, %u bytes, %c:", -3, 4096u, 'E'), "-3 files, 4096 bytes, E:");
  EXPECT_EQ(FormatToString("%s", ""), "");
}

// Texts around the 1024-character buffer come back whole: a path is never cut into another.
TEST(FormatToString, KeepsTextsLongerThanItsBufferWhole) {
  const std::vector<std::size_t> folderLengths = {1000, 1023 - 24, 1024 - 24, 1100, 5000};
  for (std::size_t folderLength : folderLengths) {
    SCOPED_TRACE(folderLength);
    const std::string folder = "C:\\" + std::string(folderLength - 3, 'f');
    const std::string expected = folder + "\\tolvanConfiguration.dll";
    EXPECT_EQ(FormatToString("%s\\%s", folder.c_str(), "tolvanConfiguration.dll"), expected);
  }
}

}  // namespace
