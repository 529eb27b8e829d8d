// WIN.INI as GetProfileStringA reads it, and the Windows directory.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/common/testing.h"
#include "platform/system.h"
#include "tests/fixtures/sandbox_prefix.h"
#include "tests/platform/system_test_support.h"

namespace {
namespace fs = std::filesystem;
using namespace platform;
using system_tests::Bytes;
using system_tests::Lookup;

// `text` (ASCII) in UTF-16 with its byte-order mark.
std::string Utf16(const std::string& text, bool bigEndian) {
  // Neither mark holds a NUL byte, so the plain literals reach the string whole.
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char c : text) {
    // The braces build a two-byte string that keeps the NUL, which a C string literal would end
    // at. 'k' becomes 6B 00 in little-endian order and 00 6B in big-endian; the fixed zero half is
    // why the text must be ASCII.
    bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
  }
  return bytes;
}

// Each row is a whole WIN.INI, and the lookup's fallback is "default". That word as the expected
// value therefore means no value was found, while an empty string means the key was found with
// nothing after its '='.
TEST(Profile, ReadsValuesWithWindowsRules) {
  struct Case {
    const char* what;
    // A std::string rather than a char pointer, since some rows hold NUL bytes within the file.
    std::string ini;
    std::string expected;
  };
  // Two rows worked through: ""C:\Host"" loses its outer pair only, leaving "C:\Host" in quotes.
  // In the row beyond ASCII, FC 00 is U+00FC and becomes C3 BC; 3D D8 00 DE is a surrogate pair
  // for U+1F600 and becomes F0 9F 98 80; 00 D8 is a high surrogate with no partner, since '!'
  // follows, and becomes the replacement character EF BF BD.
  const Case cases[] = {
      {"CRLF", "[kelvo]\r\nLocation=C:\\Host\r\n", "C:\\Host"},
      {"LF", "[kelvo]\nLocation=C:\\Host\n", "C:\\Host"},
      {"no final line break", "[kelvo]\nLocation=C:\\Host", "C:\\Host"},
      {"letter case", "[KELVO]\nLOCATION=C:\\Host\n", "C:\\Host"},
      {"blanks", "  [ kelvo ]  \n \t Location \t =  C:\\My Host \t \n", "C:\\My Host"},
      {"double quotes", "[kelvo]\nLocation=\"C:\\My Host\"\n", "C:\\My Host"},
      {"single quotes", "[kelvo]\nLocation='C:\\Host'\n", "C:\\Host"},
      {"one pair of quotes only", "[kelvo]\nLocation=\"\"C:\\Host\"\"\n", "\"C:\\Host\""},
      {"unmatched quotes stay", "[kelvo]\nLocation=\"C:\\Host'\n", "\"C:\\Host'"},
      {"a lone quote stays", "[kelvo]\nLocation=\"\n", "\""},
      {"comment lines", "[kelvo]\n;Location=C:\\Old\nLocation=C:\\Host\n", "C:\\Host"},
      {"a semicolon inside a value", "[kelvo]\nLocation=C:\\Host ;here\n", "C:\\Host ;here"},
      {"byte-order mark", "\xEF\xBB\xBF[kelvo]\r\nLocation=C:\\Host\r\n", "C:\\Host"},
      {"first key wins", "[kelvo]\nLocation=C:\\First\nLocation=C:\\Second\n", "C:\\First"},
      {"only the first section of a name counts",
       "[kelvo]\nOther=1\n[elsewhere]\nLocation=C:\\No\n[Kelvo]\nLocation=C:\\Host\n", "default"},
      {"the first of two sections answers",
       "[kelvo]\nLocation=C:\\Host\n[KELVO]\nLocation=C:\\Later\n", "C:\\Host"},
      {"CR-only line ends", "[windows]\rload=\r[kelvo]\rLocation=C:\\Host\rOther=1\r", "C:\\Host"},
      {"mixed line ends", "[windows]\n\r[kelvo]\r\n\rLocation=C:\\Host\n\r", "C:\\Host"},
      {"UTF-16LE with its byte-order mark", Utf16("[kelvo]\r\nLocation=C:\\Host\r\n", false),
       "C:\\Host"},
      {"UTF-16BE with its byte-order mark", Utf16("[kelvo]\r\nLocation=C:\\Host\r\n", true),
       "C:\\Host"},
      {"UTF-16LE beyond ASCII becomes UTF-8",
       Bytes("\xFF\xFE[\0k\0e\0l\0v\0o\0]\0\n\0L\0o\0c\0a\0t\0i\0o\0n\0=\0"
             "\xFC\0\x3D\xD8\x00\xDE\x00\xD8!\0"),
       "\xC3\xBC\xF0\x9F\x98\x80\xEF\xBF\xBD!"},
      {"UTF-16 without its byte-order mark is not read",
       Utf16("[kelvo]\nLocation=C:\\Host\n", false).substr(2), "default"},
      {"an equals sign in the value", "[kelvo]\nLocation=a=b\n", "a=b"},
      {"an empty value is a value", "[kelvo]\nLocation=\n", ""},
      {"other sections do not count", "[windows]\nLocation=C:\\No\n", "default"},
      {"a line before any section", "Location=C:\\No\n[kelvo]\n", "default"},
      {"a key without '='", "[kelvo]\nLocation\n", "default"},
      {"a section header without ']'", "[kelvo\nLocation=C:\\No\n", "default"},
      {"a NUL ends the value", Bytes("[kelvo]\nLocation=C:\\N\0o\n"), "C:\\N"},
      {"a NUL ends the key", Bytes("[kelvo]\nLocation\0x=C:\\Host\n"), "C:\\Host"},
      {"a NUL ends the section's name", Bytes("[kelvo\0x]\nLocation=C:\\Host\n"), "C:\\Host"},
      {"binary",
       Bytes("\x7f"
             "ELF\x02\x01\x01\0\0\0[kelvo\xff\xfe\n\0=\0"),
       "default"},
      {"empty", "", "default"},
  };
  for (const Case& c : cases) {
    // A new sandbox for each row keeps one row's file from answering the next row's lookup.
    fixtures::SandboxPrefix sandbox;
    sandbox.SetWinIni(c.ini);
    // Read as the system code page has it: UTF-8 on Linux.
    EXPECT_EQ(Lookup("kelvo", "Location", "default"), Utf8ToSystemText(c.expected)) << c.what;
  }
}

TEST(Profile, SectionAndKeyArgumentsMatchInAnyCaseAndTrimmed) {
  fixtures::SandboxPrefix sandbox;
  sandbox.Register("C:\\Host");
  EXPECT_EQ(Lookup("KELVO", "location"), "C:\\Host");
  EXPECT_EQ(Lookup(" kelvo ", " Location "), "C:\\Host");
  // Trimming and case folding are all the leeway there is: a name one letter short, here and in
  // the next line, finds nothing.
  EXPECT_EQ(Lookup("kelv", "Location", "none"), "none");
  EXPECT_EQ(Lookup("kelvo", "Locatio", "none"), "none");
}

TEST(Profile, TheFallbackIsUsedWhenThereIsNoValue) {
  fixtures::SandboxPrefix sandbox;
  EXPECT_EQ(Lookup("kelvo", "Location", "none"), "none");  // no win.ini at all
  EXPECT_EQ(Lookup("kelvo", "Location", "none  "), "none");
  // Only spaces go: a tab before them stays.
  EXPECT_EQ(Lookup("kelvo", "Location", "none \t "), "none \t");
  // A null fallback acts as an empty one.
  EXPECT_EQ(Lookup("kelvo", "Location", nullptr), "");
}

TEST(Profile, ANullSectionOrKeyGetsTheFallback) {
  if (fixtures::ServicesAreWindowsOwn()) {
    GTEST_SKIP() << "Windows lists the section names for a null section, and the section's "
                    "keys for a null key; the installer always names both";
  }
  fixtures::SandboxPrefix sandbox;
  // With a value in place to be found, the fallback below can only come from the null argument.
  sandbox.Register("C:\\Host");
  EXPECT_EQ(Lookup(nullptr, "Location", "none"), "none");
  EXPECT_EQ(Lookup("kelvo", nullptr, "none"), "none");
}

TEST(Profile, WinIniIsFoundInAnyLetterCase) {
  fixtures::SandboxPrefix sandbox;
  // On a case-sensitive file system the lower-case folder would stand beside the new one and could
  // be found first, so it goes before the other spelling is made.
  fs::remove_all(sandbox.Native("C:\\windows"));
  fs::create_directories(sandbox.Native("C:\\Windows"));
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // refresh and the lookup.
  std::ofstream(sandbox.Native("C:\\Windows\\WIN.INI")) << "[kelvo]\nLocation=X\n";
  RefreshSystemState();
  EXPECT_EQ(Lookup("kelvo", "Location"), "X");
}

TEST(Profile, AWinIniThatCannotBeReadIsSaidSoAndTakenAsMissing) {
  if (!fixtures::PosixEntriesCanBeMade()) GTEST_SKIP() << "only Linux makes such entries";
  if (system_tests::RunningAsRoot()) GTEST_SKIP() << "root reads a file whatever its permissions";
  fixtures::SandboxPrefix sandbox;
  sandbox.Register("C:\\Host");
  const fs::path winIni = sandbox.Native("C:\\windows\\win.ini");
  // Permissions are taken away only after the file is written: it exists, but opening it fails.
  fs::permissions(winIni, fs::perms::none);
  RefreshSystemState();
  // Capturing starts before the lookup that reports the failure. The whole text is compared, so a
  // second message would fail the test too.
  testing::internal::CaptureStderr();
  EXPECT_EQ(Lookup("kelvo", "Location", "none"), "none");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "tolvanConfigInstaller: cannot read WIN.INI " +
                                                        winIni.string() +
                                                        ": Permission denied; taken as missing\n");
}

TEST(Profile, RefreshReadsWinIniAnew) {
  fixtures::SandboxPrefix sandbox;
  sandbox.Register("C:\\Old");
  // This lookup makes sure the old content has been read once, so the new value below shows that
  // the refresh discards what was read.
  ASSERT_EQ(Lookup("kelvo", "Location"), "C:\\Old");
  std::ofstream(sandbox.Native("C:\\windows\\win.ini"), std::ios::trunc)
      << "[kelvo]\nLocation=C:\\New\n";
  RefreshSystemState();
  EXPECT_EQ(Lookup("kelvo", "Location"), "C:\\New");
}

TEST(Profile, TheValueIsCutToTheBufferAndAlwaysTerminated) {
  fixtures::SandboxPrefix sandbox;
  sandbox.Register("abcdef");
  struct Case {
    DWORD size;
    const char* expected;
  };
  // The size includes the terminator and the result does not: 7 holds all of "abcdef" and returns
  // 6, 4 holds "abc" and returns 3, and 1 has room for the terminator alone and returns 0.
  const Case cases[] = {{7, "abcdef"}, {6, "abcde"}, {4, "abc"}, {2, "a"}, {1, ""}};
  for (const Case& c : cases) {
    // Larger than the largest size tried, so that the byte just past the stated size can be
    // checked within the array.
    char out[16];
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(GetProfileStringA("kelvo", "Location", "", out, c.size), std::strlen(c.expected));
    EXPECT_STREQ(out, c.expected) << c.size;
    EXPECT_EQ(out[c.size], 'x') << "wrote past the buffer of " << c.size;
  }
  char untouched[4] = {'x', 'x', 'x', 'x'};
  // With a size of zero there is no room even for a terminator, so nothing is written.
  EXPECT_EQ(GetProfileStringA("kelvo", "Location", "", untouched, 0), 0u);
  EXPECT_EQ(untouched[0], 'x');
  // The fallback is cut by the same rule as a value: three bytes take "lo" and the terminator.
  char fallback[3];
  EXPECT_EQ(GetProfileStringA("kelvo", "Missing", "long", fallback, sizeof fallback), 2u);
  EXPECT_STREQ(fallback, "lo");
}

TEST(WindowsDirectory, IsCWindowsWhenItFits) {
  char out[260];
  EXPECT_EQ(GetWindowsDirectoryA(out, sizeof out), 10u);
  EXPECT_STREQ(out, "C:\\windows");
  // C:\windows has 10 characters, so 11 bytes are the least that hold it with its terminator.
  char exact[11];
  EXPECT_EQ(GetWindowsDirectoryA(exact, sizeof exact), 10u);
  EXPECT_STREQ(exact, "C:\\windows");
  // One byte short. The result is then the size needed, terminator included, and the buffer keeps
  // its content, whereas on success the result is the length without the terminator. A caller can
  // thus tell failure by a result not below the size it passed.
  char small[10] = "untouched";
  EXPECT_EQ(GetWindowsDirectoryA(small, sizeof small), 11u);
  EXPECT_STREQ(small, "untouched");
}

}  // namespace
