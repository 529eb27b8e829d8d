// Text conversions with the Win32 contract, on either build.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/system.h"
#include "tests/platform/system_test_support.h"

namespace {
using namespace platform;
using system_tests::Bytes;

TEST(WideToNarrow, ConvertsWithTheTerminatorWhenAskedTo) {
  struct Case {
    std::wstring wide;
    int chars;  // -1: the terminated text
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
  for (const UINT codePage : {CP_ACP, CP_UTF8}) {
    for (const Case& c : cases) {
      const int needed =
          WideCharToMultiByte(codePage, 0, c.wide.c_str(), c.chars, nullptr, 0, nullptr, nullptr);
      EXPECT_EQ(needed, static_cast<int>(c.narrow.size()));
      char out[32];
      std::memset(out, 'x', sizeof out);
      EXPECT_EQ(WideCharToMultiByte(codePage, 0, c.wide.c_str(), c.chars, out,
                                    static_cast<int>(c.narrow.size()), nullptr, nullptr),
                static_cast<int>(c.narrow.size()));
      EXPECT_EQ(std::string(out, c.narrow.size()), c.narrow);
      EXPECT_EQ(out[c.narrow.size()], 'x');
    }
  }
}

TEST(WideToNarrow, FailsWhenTheOutputDoesNotFitOrTheInputIsInvalid) {
  char out[8] = "keep";
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"abcd", -1, out, 4, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_STREQ(out, "keep");

  const wchar_t surrogate[] = {L'a', static_cast<wchar_t>(0xD800), 0};
  const wchar_t beyondUnicode[] = {static_cast<wchar_t>(0x110000), 0};
  for (const wchar_t* invalid : {surrogate, beyondUnicode}) {
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, invalid, -1, out, sizeof out, nullptr, nullptr), 0);
    EXPECT_NE(GetLastError(), ERROR_SUCCESS);
  }
  EXPECT_EQ(WideCharToMultiByte(1252, 0, L"a", -1, out, sizeof out, nullptr, nullptr), 0);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, nullptr, -1, out, sizeof out, nullptr, nullptr), 0);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"a", 0, out, sizeof out, nullptr, nullptr), 0);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"a", -1, nullptr, 4, nullptr, nullptr), 0);
}

TEST(WideToNarrow, NoDefaultCharacterIsEverUsed) {
  char out[8];
  BOOL used = TRUE;
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"\u00e9", -1, out, sizeof out, "?", &used), 3);
  EXPECT_EQ(used, FALSE);
  // As on Windows, UTF-8 takes no default character.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"a", -1, out, sizeof out, nullptr, &used), 0);
}

}  // namespace
