/*
 * Formats straight into the caller's buffer; a result of 259 characters fits, 260 is refused for
 * its terminator.
 */
#include "support/path.h"

#include <cstdarg>
#include <cstdio>

int FormatPath(Path& out, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(out, sizeof out, format, arguments);
  va_end(arguments);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof out) {
    out[0] = '\0';
    return 0;
  }
  return 1;
}
