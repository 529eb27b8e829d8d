// The registered location: Location in section kelvo of WIN.INI, trusted when it passes the
// signature test, and used exactly as read.
#include <gtest/gtest.h>

#include <string>

#include "install/installation_lookup.h"
#include "tests/fixtures/sandbox_prefix.h"
#include "tests/folders/long_paths.h"

namespace {

// Points WIN.INI of a sandboxed prefix at a location, runs the registered lookup and checks its
// result, 1 for accepted and 0 for refused, with the path left in the candidate. Find refills the
// candidate before each lookup, so nothing carries over between cases.
class RegisteredInstallationTest : public ::testing::Test {
 protected:
  // Runs the lookup with a candidate holding something, so that emptying shows.
  int Find() {
    FormatPath(candidate_, "%s", "left over");
    return FindRegisteredInstallation(&candidate_);
  }

  fixtures::SandboxPrefix box_;
  Path candidate_;
};

// The candidate is the location, a backslash and the DLL name joined untidied: a location ending
// in a backslash yields two in a row, and forward slashes and letter case stay.
TEST_F(RegisteredInstallationTest, AcceptedAsRead) {
  box_.MakeInstallation("C:\\Program Files\\Kelvo");
  const struct {
    const char* location;
    const char* candidate;
  } cases[] = {
      {"C:\\Program Files\\Kelvo", "C:\\Program Files\\Kelvo\\tolvanConfiguration.dll"},
      {"c:\\PROGRAM FILES\\kelvo", "c:\\PROGRAM FILES\\kelvo\\tolvanConfiguration.dll"},
      {"C:\\Program Files\\Kelvo\\", "C:\\Program Files\\Kelvo\\\\tolvanConfiguration.dll"},
      {"C:/Program Files/Kelvo", "C:/Program Files/Kelvo\\tolvanConfiguration.dll"},
  };
  for (const auto& c : cases) {
    box_.Register(c.location);
    EXPECT_EQ(Find(), 1) << c.location;
    EXPECT_STREQ(candidate_, c.candidate);
  }
}

TEST_F(RegisteredInstallationTest, AcceptedWithoutCandidate) {
  box_.MakeInstallation("C:\\Kelvo");
  box_.Register("C:\\Kelvo");
  EXPECT_EQ(FindRegisteredInstallation(nullptr), 1);
}

TEST_F(RegisteredInstallationTest, RefusedEmptiesTheCandidate) {
  box_.MakeFolder("C:\\Partial\\lib");
  box_.WriteFile("C:\\Partial\\tolvanConfiguration.dll", "host");
  box_.MakeInstallation("C:\\Kelvo");
  // Both long installations exist, so only length can refuse them: 240 characters, a backslash and
  // the 23-character DLL name make 264.
  const std::string tooLong = testing_support::PathOfLength(240, 'r');
  box_.MakeInstallation(tooLong);
  const std::string beyondBuffer = testing_support::PathOfLength(300, 's');
  box_.MakeInstallation(beyondBuffer);

  // C:\Partial has the DLL and lib but no resource folder. C:\Kelvo is there, so the Place and
  // [other] entries fail by key or section name alone.
  const std::string refused[] = {
      "[kelvo]\r\nLocation=C:\\Partial\r\n",
      "[kelvo]\r\nLocation=C:\\Missing\r\n",
      "[kelvo]\r\nLocation=\r\n",
      "[kelvo]\r\nPlace=C:\\Kelvo\r\n",
      "[other]\r\nLocation=C:\\Kelvo\r\n",
      "",
      "[kelvo]\r\nLocation=" + tooLong + "\r\n",
      "[kelvo]\r\nLocation=" + beyondBuffer + "\r\n",
  };
  for (const std::string& winIni : refused) {
    box_.SetWinIni(winIni);
    EXPECT_EQ(Find(), 0) << winIni;
    EXPECT_STREQ(candidate_, "") << winIni;
  }
  EXPECT_EQ(FindRegisteredInstallation(nullptr), 0);
}

}  // namespace
