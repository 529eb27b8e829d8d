/*
 * Formats on the stack first and repeats into a string only when the reported length does not fit.
 */
#include "support/format.h"

#include <cstdarg>
#include <cstdio>

std::string FormatToString(const char* format, ...) {
  char buffer[1024];
  va_list arguments;
  va_start(arguments, format);
  va_list again;
  // The first pass uses up `arguments`, so the second needs its own copy.
  va_copy(again, arguments);
  const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  std::string text;
  if (length >= 0 && static_cast<std::size_t>(length) < sizeof buffer) {
    text = buffer;
  } else if (length > 0) {
    text.resize(static_cast<std::size_t>(length));
    std::vsnprintf(text.data(), text.size() + 1, format, again);
  }
  va_end(again);
  return text;
}
