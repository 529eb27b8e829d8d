// Text conversions with the Win32 contract, on either build.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/system.h"
#include "tests/platform/system_test_support.h"

namespace {
using namespace platform;
using system_tests::Bytes;

// Converts each text twice per code page, first with no output to learn the size, then into a
// buffer of just that size. An explicit length converts that many characters, with a terminator
// only if the length covers it: "abc" gives two bytes for 2 and four for 4.
TEST(WideToNarrow, ConvertsWithTheTerminatorWhenAskedTo) {
  struct Case {
    std::wstring wide;
    int chars;  // -1: the terminated text
    // Bytes drops just the literal's implicit NUL, so a written \0 stays: Bytes("abc\0") is four
    // bytes.
    std::string narrow;
  };
  const Case cases[] = {
      {L"abc", -1, Bytes("abc\0")},
      {L"abc", 2, "ab"},
      {L"abc", 4, Bytes("abc\0")},
      {L"h\u00e9", -1, Bytes("h\xc3\xa9\0")},
      {L"\u20ac\U0001F600", -1, Bytes("\xe2\x82\xac\xf0\x9f\x98\x80\0")},
      {L"", -1, Bytes("\0")},
  };
  // The system code page too where it is UTF-8, as on Linux.
  std::vector<UINT> codePages = {CP_UTF8};
  if (Utf8ToSystemText("h\xc3\xa9") == "h\xc3\xa9") codePages.push_back(CP_ACP);
  for (const UINT codePage : codePages) {
    for (const Case& c : cases) {
      const int needed =
          WideCharToMultiByte(codePage, 0, c.wide.c_str(), c.chars, nullptr, 0, nullptr, nullptr);
      EXPECT_EQ(needed, static_cast<int>(c.narrow.size()));
      char out[32];
      // The filler shows a write past the stated size: the byte after the result must still be
      // 'x'. The longest result is 3 + 4 + 1 = 8 bytes.
      std::memset(out, 'x', sizeof out);
      EXPECT_EQ(WideCharToMultiByte(codePage, 0, c.wide.c_str(), c.chars, out,
                                    static_cast<int>(c.narrow.size()), nullptr, nullptr),
                static_cast<int>(c.narrow.size()));
      EXPECT_EQ(std::string(out, c.narrow.size()), c.narrow);
      EXPECT_EQ(out[c.narrow.size()], 'x');
    }
  }
}

}  // namespace
