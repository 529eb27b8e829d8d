// Text conversions of the Linux build, whose system code page is UTF-8: converting it
// changes nothing, and no other code page is known.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/system.h"
#include "tests/platform/system_test_support.h"

namespace {
using namespace platform;
using system_tests::Bytes;

// Checks the narrow-text conversions: a round trip that leaves UTF-8 unchanged, the inputs that
// WideCharToMultiByte refuses by returning 0, and its report on default characters.
TEST(SystemText, IsUtf8AlreadyAndRoundTrips) {
  const std::string text = "C:\\Programme\\H\xc3\xb6st";
  EXPECT_EQ(SystemTextToUtf8(text), text);
  EXPECT_EQ(Utf8ToSystemText(text), text);
  const wchar_t wide[] = L"C:\\Programme\\H\u00f6st";
  char back[64];
  ASSERT_GT(WideCharToMultiByte(CP_ACP, 0, wide, -1, back, sizeof back, nullptr, nullptr), 0);
  EXPECT_EQ(std::string(back), text);
}

TEST(WideToNarrow, FailsWhenTheOutputDoesNotFitOrTheInputIsInvalid) {
  char out[8] = "keep";
  // With -1 the terminator counts, so "abcd" needs five bytes and a size of four is one too few.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"abcd", -1, out, 4, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // The refused call has left the buffer alone, with no partial text in it.
  EXPECT_STREQ(out, "keep");

  // A lone surrogate and the value just past U+10FFFF have no UTF-8 form; the second fits because
  // wchar_t has 32 bits on Linux.
  const wchar_t surrogate[] = {L'a', static_cast<wchar_t>(0xD800), 0};
  const wchar_t beyondUnicode[] = {static_cast<wchar_t>(0x110000), 0};
  for (const wchar_t* invalid : {surrogate, beyondUnicode}) {
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, invalid, -1, out, sizeof out, nullptr, nullptr), 0);
    EXPECT_NE(GetLastError(), ERROR_SUCCESS);
  }
  EXPECT_EQ(WideCharToMultiByte(1252, 0, L"a", -1, out, sizeof out, nullptr, nullptr), 0);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, nullptr, -1, out, sizeof out, nullptr, nullptr), 0);
  // A length of 0 is an error, not an empty text.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"a", 0, out, sizeof out, nullptr, nullptr), 0);
  // A null output is refused here because its size is 4; asking for the needed size takes 0.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"a", -1, nullptr, 4, nullptr, nullptr), 0);
}

TEST(WideToNarrow, NoDefaultCharacterIsEverUsed) {
  char out[8];
  // Starts as TRUE, so that FALSE afterwards shows the call wrote it.
  BOOL used = TRUE;
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"\u00e9", -1, out, sizeof out, "?", &used), 3);
  EXPECT_EQ(used, FALSE);
  // As on Windows, UTF-8 takes no default character.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"a", -1, out, sizeof out, nullptr, &used), 0);
}

}  // namespace
