// The system text of the Linux build: UTF-8 already, so converting it changes nothing.
#include <gtest/gtest.h>

#include <string>

#include "platform/system.h"

namespace {
using namespace platform;

TEST(SystemText, IsUtf8AlreadyAndRoundTrips) {
  const std::string text = "C:\\Programme\\H\xc3\xb6st";
  EXPECT_EQ(SystemTextToUtf8(text), text);
  EXPECT_EQ(Utf8ToSystemText(text), text);
  const wchar_t wide[] = L"C:\\Programme\\H\u00f6st";
  char back[64];
  ASSERT_GT(WideCharToMultiByte(CP_ACP, 0, wide, -1, back, sizeof back, nullptr, nullptr), 0);
  EXPECT_EQ(std::string(back), text);
}

}  // namespace
