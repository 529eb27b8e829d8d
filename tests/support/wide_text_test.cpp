// Wide text: conversion to the system code page, and formatting into fixed buffers.
#include "support/wide_text.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

namespace {

// Checks two functions that write text into a caller's buffer, NarrowFromWide from a table of
// sizes and FormatWideText through a variadic helper. Both place '#' characters just past the room
// the function is told of and expect them back unchanged. Sizes count the terminator, so the 18
// characters of "Copying files now." need 19.
struct NarrowCase {
  const char* name;
  std::wstring text;
  int outBytes;
  int written;  // 0: does not fit
};

TEST(NarrowFromWide, WritesTheTerminatedTextOrNothing) {
  const std::vector<NarrowCase> cases = {
      {"room to spare", L"Copying files now.", 1024, 19},
      {"exactly the room, terminator included", L"Copying files now.", 19, 19},
      {"one byte short", L"Copying files now.", 18, 0},
      {"the empty text is its terminator", L"", 1, 1},
  };
  for (const NarrowCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The extra element is the guard, so out.back() lies just outside the room passed on.
    std::vector<char> out(static_cast<std::size_t>(c.outBytes) + 1, '#');
    EXPECT_EQ(NarrowFromWide(c.text.c_str(), out.data(), c.outBytes), c.written);
    if (c.written > 0) {
      // Widening back is avoided by narrowing character by character, which matches the code page
      // only for ASCII texts; keep new cases to those.
      EXPECT_EQ(std::string(out.data()), std::string(c.text.begin(), c.text.end()));
    }
    EXPECT_EQ(out.back(), '#') << "wrote past outBytes";
  }
}

// Formats with FormatWideText into a buffer of `count` characters followed by guard
// characters, and checks that the guards are untouched.
std::wstring FormatWide(std::size_t count, const wchar_t* format, ...) {
  std::vector<wchar_t> buffer(count + 4, L'#');
  va_list arguments;
  va_start(arguments, format);
  FormatWideText(buffer.data(), count, format, arguments);
  va_end(arguments);
  for (std::size_t i = count; i < buffer.size(); ++i) {
    EXPECT_EQ(buffer[i], L'#') << "wrote past the buffer at " << i;
  }
  // Reads up to the first terminator, so `count` must be at least 1 and the formatter must
  // terminate even text it cuts.
  return std::wstring(buffer.data());
}

TEST(FormatWideText, FormatsWideArgumentsAndFigures) {
  EXPECT_EQ(FormatWide(64, L"%ls: %d of %u", L"Copying", -1, 7u), L"Copying: -1 of 7");
  EXPECT_EQ(FormatWide(64, L"Determining destination folder."), L"Determining destination folder.");
}

TEST(FormatWideText, CutsOutputThatDoesNotFitAtTheBufferEnd) {
  // Eight characters of room hold seven digits and the terminator; below, 11 just fits all ten
  // digits and 10 loses the '9'.
  EXPECT_EQ(FormatWide(8, L"%ls", L"0123456789"), L"0123456");
  EXPECT_EQ(FormatWide(11, L"%ls", L"0123456789"), L"0123456789");
  EXPECT_EQ(FormatWide(10, L"%ls", L"0123456789"), L"012345678");
  EXPECT_EQ(FormatWide(1, L"%ls", L"0123456789"), L"");
}

}  // namespace
