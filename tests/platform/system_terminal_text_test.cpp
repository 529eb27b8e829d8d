// Texts shown on a terminal: no control character, and no byte that a terminal in another
// encoding could take for one, reaches it as it is.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/terminal_text.h"
#include "tests/platform/system_test_support.h"

namespace {
using system_tests::Bytes;

TEST(TerminalText, ControlCharactersAreShownAsEscapes) {
  const struct {
    const char* what;
    // Some literals are split because a hex escape takes every hex digit after it: unsplit, "\x9B"
    // would swallow the "31".
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain text", "C:\\Program Files\\Host", "C:\\Program Files\\Host"},
      {"an escape sequence", "\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
      {"a carriage return", "done\rfake", "done\\x0dfake"},
      {"a line break and a tab", "a\nb\tc", "a\\x0ab\\x09c"},
      {"a NUL", Bytes("a\0b"), "a\\x00b"},
      {"a backspace and DEL", "ab\x08\x7f", "ab\\x08\\x7f"},
      {"a C1 control in UTF-8",
       "\xC2\x9B"
       "31m",
       "\\u009b31m"},
      {"a next-line C1 control", "a\xC2\x85z", "a\\u0085z"},
      {"a C1 byte on its own",
       "\x9B"
       "31m",
       "\\x9b31m"},
      {"a system-code-page byte",
       "Gr\xFC"
       "e",
       "Gr\\xfce"},
      {"a sequence cut by the end", "a\xE2\x82", "a\\xe2\\x82"},
      {"non-ASCII passes as it is",
       "Gr\xC3\xBC\xC3\x9F"
       "e \xC2\xA0\xE2\x9C\x93 \xF0\x9F\x98\x80",
       "Gr\xC3\xBC\xC3\x9F"
       "e \xC2\xA0\xE2\x9C\x93 \xF0\x9F\x98\x80"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::TerminalSafe(c.text), c.shown) << c.what;
}

// The notice adds the program's prefix and the closing line break, the one control character that
// is printed raw.
TEST(TerminalText, ANoticeIsOneSafeLineOnStandardError) {
  testing::internal::CaptureStderr();
  platform::PrintNotice("passed over /m/\x1b[1A\rname");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tolvanConfigInstaller: passed over /m/\\x1b[1A\\x0dname\n");
}

}  // namespace
