// Settings files read whole on either build: a file of exactly the bound, and the words
// for each refusal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/system.h"
#include "tests/fixtures/sandbox_prefix.h"

namespace {
namespace fs = std::filesystem;
using platform::SettingsFileRead;

// Writes a file as long as the limit, has ReadSettingsFile read it back, and compares status,
// length and content. The limit is inclusive: a reader that refused at size == kSettingsFileLimit
// would fail here. The second test pins the exact text for four of the statuses.
TEST(SettingsFile, AFileOfExactlyTheBoundIsReadWhole) {
  fixtures::TempFolder folder;
  const fs::path path = folder.Path() / "settings";
  const std::string content(platform::kSettingsFileLimit, 'x');
  // The stream is a temporary, closed and flushed at the end of this statement, before the file is
  // read.
  std::ofstream(path, std::ios::binary) << content;
  std::string read;
  EXPECT_EQ(platform::ReadSettingsFile(path.string().c_str(), &read), SettingsFileRead::Read);
  EXPECT_EQ(read.size(), content.size());
  EXPECT_EQ(read, content);
}

TEST(SettingsFile, RefusalsAreSaidInWords) {
  EXPECT_EQ(platform::SettingsFileRefusal(SettingsFileRead::Folder), "is a folder");
  EXPECT_EQ(platform::SettingsFileRefusal(SettingsFileRead::SpecialFile),
            "is not a regular file (a FIFO, socket or device)");
  EXPECT_EQ(platform::SettingsFileRefusal(SettingsFileRead::TooLarge), "is larger than 16 MiB");
  // Read is no refusal, so its text is empty.
  EXPECT_EQ(platform::SettingsFileRefusal(SettingsFileRead::Read), "");
}

}  // namespace
