// Copying one file where only Linux can set the case up: a source cut short by another
// process while it is copied.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "folders/copy_file.h"
#include "platform/common/faults.h"
#include "tests/folders/copy_fixture.h"

namespace {

namespace fs = std::filesystem;
using copy_testing::CopyTest;
using copy_testing::RandomBytes;
using platform::faults::Operation;

class CopyOneFilePosixTest : public CopyTest {};

// The copy is as long as what was read, though room was made for the length the source had
// when it was opened: a source cut short while it is copied gives a copy of what was left.
TEST_F(CopyOneFilePosixTest, SourceCutShortDuringTheCopyGivesWhatWasRead) {
  static fs::path source;
  constexpr std::size_t kLeft = kCopyBlockBytes + 1000;
  const std::string content = RandomBytes(4 * kCopyBlockBytes, 5);
  source = Write("C:\\src\\f.bin", content);
  box_.MakeFolder("C:\\dst");
  platform::faults::ArmAction(Operation::Read, 2, [] { fs::resize_file(source, kLeft); });
  ASSERT_EQ(CopyOneFile("C:\\src\\f.bin", "C:\\dst\\f.bin"), 1);
  EXPECT_EQ(Read("C:\\dst\\f.bin"), content.substr(0, kLeft));
  EXPECT_TRUE(TemporaryFilesBelow(box_.Root()).empty());
}

}  // namespace
