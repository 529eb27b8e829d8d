// WIN.INI where only Linux can put what is no regular file: a FIFO, a socket, a device;
// and WIN.INI in the prefix's ANSI code page, which system.reg names or the locale gives.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/common/testing.h"
#include "platform/posix/posix_system.h"
#include "platform/system.h"
#include "tests/fixtures/impostor_entries.h"
#include "tests/fixtures/sandbox_prefix.h"
#include "tests/platform/system_test_support.h"

namespace {
namespace fs = std::filesystem;
using namespace platform;
using system_tests::Lookup;

// Sets an environment variable (or unsets it, for nothing) while it lasts.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  ~ScopedVariable() { Set(old_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  void Set(const std::optional<std::string>& value) {
    if (value) {
      setenv(name_, value->c_str(), 1);
    } else {
      unsetenv(name_);
    }
    RefreshSystemState();
  }
  const char* name_;
  std::optional<std::string> old_;
};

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

// The registration C:\Müller\Host as a Windows program writes it through the ANSI calls in
// a prefix of code page 1252, and the same bytes read in 1251.
constexpr char kWesternRegistration[] =
    "[windows]\r\nload=\r\n[kelvo]\r\nLocation=C:\\M\xFCller\\Host\r\n";

// Without a byte-order mark WIN.INI is read in the code page system.reg names, byte for byte
// as Windows maps it; with one, as the mark says. A value that is not text in the code page
// is said once on stderr and taken as missing.
TEST(Profile, AWinIniWithoutAMarkIsReadInTheCodePageSystemRegNames) {
  struct Case {
    const char* what;
    const char* codePage;  // system.reg's value
    std::string ini;
    std::string expected;
    bool said;  // on stderr, that the value is not text in the code page
  };
  const Case cases[] = {
      {"1252", "1252", kWesternRegistration, "C:\\M\xC3\xBCller\\Host", false},
      {"the same bytes in 1251", "1251", kWesternRegistration, "C:\\M\xD1\x8Cller\\Host", false},
      {"Cyrillic in 1251", "1251", "[kelvo]\nLocation=C:\\\xCC\xFE\xEB\xEB\xE5\xF0\n",
       "C:\\\xD0\x9C\xD1\x8E\xD0\xBB\xD0\xBB\xD0\xB5\xD1\x80", false},
      {"UTF-8 with its mark, whatever the code page", "1251",
       "\xEF\xBB\xBF[kelvo]\r\nLocation=C:\\M\xC3\xBCller\\Host\r\n", "C:\\M\xC3\xBCller\\Host",
       false},
      {"UTF-8 without its mark is read as Wine reads it", "1252",
       "[kelvo]\nLocation=C:\\M\xC3\xBCller\n", "C:\\M\xC3\x83\xC2\xBCller", false},
      {"a byte 1251 leaves undefined", "1251", "[kelvo]\nLocation=C:\\M\x98ller\n", "default",
       true},
      {"a byte 1252 leaves undefined", "1252", "[kelvo]\nLocation=C:\\M\x81ller\n", "default",
       true},
      {"a bad byte in another entry does not matter", "1252",
       "[other]\nName=\x81\n[kelvo]\nOther=\x81\nLocation=C:\\Host\n", "C:\\Host", false},
      {"a section whose name is no text holds nothing", "1252", "[kelvo\x81]\nLocation=C:\\No\n",
       "default", false},
      {"a later value of the key does not stand in", "1252",
       "[kelvo]\nLocation=C:\\\x81\nLocation=C:\\Host\n", "default", true},
      {"double-byte, a trail byte like a backslash", "932",
       "[kelvo]\nLocation=C:\\\x93\xFA\x96\x7B\\\x95\x5C\n",
       "C:\\\xE6\x97\xA5\xE6\x9C\xAC\\\xE8\xA1\xA8", false},
      {"double-byte, a trail byte like a bracket", "932",
       "[k\x83\x5D]\nLocation=C:\\No\n[kelvo]\nLocation=C:\\Host\n", "C:\\Host", false},
      {"a double-byte character cut short", "936", "[kelvo]\nLocation=C:\\\xC4\n", "default", true},
      {"a combining mark stays apart, as Windows maps it", "1258", "[kelvo]\nLocation=C:\\a\xCC\n",
       "C:\\a\xCC\x80", false},
      {"UTF-8 as the code page", "65001", "[kelvo]\nLocation=C:\\M\xC3\xBCller\n",
       "C:\\M\xC3\xBCller", false},
  };
  for (const Case& c : cases) {
    fixtures::SandboxPrefix sandbox;
    sandbox.SetAnsiCodePage(c.codePage);
    sandbox.SetWinIni(c.ini);
    const std::string winIni = sandbox.Native("C:\\windows\\win.ini").string();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Lookup("kelvo", "Location", "default"), c.expected) << c.what;
    // Asked again, as the destination dialog asks each time it opens: said once.
    EXPECT_EQ(Lookup("kelvo", "Location", "default"), c.expected) << c.what;
    const std::string said = "tolvanConfigInstaller: WIN.INI " + winIni +
                             ": the value of Location in [kelvo] is not text in code page " +
                             c.codePage + "; taken as missing\n";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said ? said : "") << c.what;
  }
}

TEST(Profile, ACodePageThisProgramCannotReadIsSaidAndWinIniTakenAsMissing) {
  fixtures::SandboxPrefix sandbox;
  sandbox.SetAnsiCodePage("437");
  sandbox.Register("C:\\Host");
  const std::string winIni = sandbox.Native("C:\\windows\\win.ini").string();
  testing::internal::CaptureStderr();
  EXPECT_EQ(Lookup("kelvo", "Location", "default"), "default");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tolvanConfigInstaller: WIN.INI " + winIni +
                " is in code page 437, which system.reg names and this program cannot read; "
                "taken as missing\n");
}

// system.reg's value counts, its key in any letter case; without a number there, the code
// page is the one Wine gives the locale, and "C" for a locale that is not installed, as
// Wine takes the locale the C library sets.
TEST(CodePage, SystemRegNamesItElseTheLocaleGivesIt) {
  struct Case {
    const char* what;
    std::string registry;
    const char* locale;  // LC_ALL
    UINT expected;
  };
  const std::string header = "WINE REGISTRY Version 2\n\n";
  const std::string key = "[System\\\\CurrentControlSet\\\\Control\\\\Nls\\\\CodePage] 1\n";
  const Case cases[] = {
      {"as Wine 8 writes it", header + key + "\"1250\"=\"c_1250.nls\"\n\"ACP\"=\"1251\"\n",
       "C.UTF-8", 1251},
      {"any letter case",
       header + "[system\\\\currentcontrolset\\\\control\\\\nls\\\\CODEPAGE]\n"
                "\"acp\"=\"932\"\n",
       "C.UTF-8", 932},
      {"no number", header + key + "\"ACP\"=\"12x\"\n", "C.UTF-8", 1252},
      {"another key's value", header + "[Software\\\\Wine]\n\"ACP\"=\"1251\"\n", "C.UTF-8", 1252},
      {"no system.reg", "", "POSIX", 1252},
      {"a locale that is not installed", "", "ru_XX.UTF-8", 1252},
  };
  for (const Case& c : cases) {
    fixtures::SandboxPrefix sandbox;
    sandbox.SetSystemReg(c.registry);
    const ScopedVariable locale("LC_ALL", std::string(c.locale));
    EXPECT_EQ(posixAnsiCodePage(), c.expected) << c.what;
  }
}

// As measured with wineboot in each locale (Wine 8): system.reg's ACP.
TEST(CodePage, WineGivesEachLocaleItsCodePage) {
  struct Case {
    const char* locale;
    UINT expected;
  };
  const Case cases[] = {
      {"C", 1252},           {"C.UTF-8", 1252},     {"POSIX", 1252},
      {"en_US.UTF-8", 1252}, {"de_DE@euro", 1252},  {"ru_RU.UTF-8", 1251},
      {"uk_UA.UTF-8", 1251}, {"ja_JP.UTF-8", 932},  {"zh_CN.GB18030", 936},
      {"zh_TW.UTF-8", 950},  {"zh_HK.UTF-8", 950},  {"ko_KR.EUC-KR", 949},
      {"pl_PL.UTF-8", 1250}, {"cs_CZ", 1250},       {"hu_HU", 1250},
      {"sk_SK.UTF-8", 1250}, {"el_GR.UTF-8", 1253}, {"tr_TR.UTF-8", 1254},
      {"he_IL.UTF-8", 1255}, {"ar_EG.UTF-8", 1256}, {"fa_IR.UTF-8", 1256},
      {"lt_LT.UTF-8", 1257}, {"lv_LV", 1257},       {"et_EE", 1257},
      {"vi_VN.UTF-8", 1258}, {"th_TH.UTF-8", 874},  {"hi_IN.UTF-8", 65001},
  };
  for (const Case& c : cases) EXPECT_EQ(posixCodePageOfLocale(c.locale), c.expected) << c.locale;
}

}  // namespace
