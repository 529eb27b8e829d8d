// WIN.INI where only Linux can put what is no regular file: a FIFO, a socket, a device.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/common/testing.h"
#include "platform/system.h"
#include "tests/fixtures/impostor_entries.h"
#include "tests/fixtures/sandbox_prefix.h"
#include "tests/platform/system_test_support.h"

namespace {
namespace fs = std::filesystem;
using namespace platform;
using system_tests::Lookup;

// Whatever stands in WIN.INI's place, the lookup ends at once with the fallback and says
// why once on stderr; it runs in a child process, so that a read that blocks fails the
// case instead of hanging the test.
TEST(Profile, AWinIniThatIsNoRegularFileWithinTheBoundIsTakenAsMissing) {
  for (const fixtures::Impostor& c : fixtures::SettingsFileImpostors()) {
    fixtures::SandboxPrefix sandbox;
    const fs::path winIni = sandbox.Native("C:\\windows\\win.ini");
    fixtures::PutSpecial(winIni, c.kind, "[kelvo]\r\nLocation=C:\\Host\r\n");
    RefreshSystemState();
    const fixtures::ChildCall call = fixtures::CallInChild(std::chrono::seconds(10), [] {
      testing::internal::CaptureStderr();
      const std::string value = Lookup("kelvo", "Location", "none");
      return value + "|" + testing::internal::GetCapturedStderr();
    });
    EXPECT_TRUE(call.ended) << c.what << ": the lookup blocked or failed";
    EXPECT_EQ(call.result, "none|tolvanConfigInstaller: WIN.INI " + winIni.string() + " " + c.said +
                               "; taken as missing\n")
        << c.what;
  }
}

}  // namespace
