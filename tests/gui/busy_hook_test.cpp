// The system layer's busy hook: called once before each directory search, read and write,
// and by nothing else; the Qt backend takes it for its pump and puts back the one it found.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "platform/qt/qt_interface.h"
#include "platform/system.h"
#include "tests/fixtures/sandbox_prefix.h"

namespace {

// Kept at namespace level because CountBusy takes no argument through which a test could hand it a
// counter.
int busyCalls = 0;

void CountBusy() { ++busyCalls; }

class BusyHook : public testing::Test {
 protected:
  void SetUp() override {
    // SetBusyHook returns the hook it replaces, which is kept so that TearDown can put it back.
    replaced_ = platform::SetBusyHook(&CountBusy);
    busyCalls = 0;
  }
  void TearDown() override { platform::SetBusyHook(replaced_); }

  std::string InFolder(const char* name) const { return (folder_.Path() / name).string(); }

  fixtures::TempFolder folder_;

 private:
  platform::BusyHook replaced_ = nullptr;
};

// One row of the table: `make` gets the path of an existing file and a stream open on it, and uses
// whichever its call needs.
struct Call {
  const char* name;
  int busyCalls;
  std::function<void(const std::string& file, std::FILE* stream)> make;
};

TEST_F(BusyHook, CalledOnceBeforeEachSearchReadAndWriteOnly) {
  const Call calls[] = {
      {"FindFirstFileA", 1,
       [](const std::string& file, std::FILE*) {
         platform::WIN32_FIND_DATAA entry;
         platform::FindClose(platform::FindFirstFileA(file.c_str(), &entry));
       }},
      {"fread", 1,
       [](const std::string&, std::FILE* stream) {
         char byte;
         platform::fread(&byte, 1, 1, stream);
       }},
      {"fwrite", 1,
       [](const std::string&, std::FILE* stream) { platform::fwrite("x", 1, 1, stream); }},
      {"FindNextFileA", 0,
       [](const std::string&, std::FILE*) {
         platform::WIN32_FIND_DATAA entry;
         platform::FindNextFileA(platform::INVALID_HANDLE_VALUE, &entry);
       }},
      {"GetFileAttributesA", 0,
       [](const std::string& file, std::FILE*) { platform::GetFileAttributesA(file.c_str()); }},
  };
  const std::string file = InFolder("file.txt");
  for (const Call& call : calls) {
    SCOPED_TRACE(call.name);
    // "w+b" creates the file, so the searches have something to find, and opens it for both
    // reading and writing, so one stream serves fread and fwrite.
    std::FILE* stream = platform::fopen(file.c_str(), "w+b");
    ASSERT_NE(stream, nullptr);
    // Reset after the open, so that only the call of the row is counted.
    busyCalls = 0;
    call.make(file, stream);
    EXPECT_EQ(busyCalls, call.busyCalls);
    platform::fclose(stream);
  }
}

TEST_F(BusyHook, TheWindowTakesItWhileItLivesAndPutsItBack) {
  const std::string file = InFolder("*");
  platform::WIN32_FIND_DATAA entry;
  {
    // The window's own pump replaces CountBusy here, so the search inside the block leaves the
    // count at 0; the end of the block brings CountBusy back, and the second search makes it 1.
    platform::QtInterface window;
    platform::FindClose(platform::FindFirstFileA(file.c_str(), &entry));
    EXPECT_EQ(busyCalls, 0);
  }
  platform::FindClose(platform::FindFirstFileA(file.c_str(), &entry));
  EXPECT_EQ(busyCalls, 1);
}

}  // namespace
