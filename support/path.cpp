#include "support/path.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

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

void DropTrailingDotsAndBlanks(char* path) {
  const std::size_t length = std::strlen(path);
  std::size_t out = 0;
  std::size_t start = 0;
  while (start <= length) {
    std::size_t end = start;
    while (end < length && path[end] != '\\' && path[end] != '/') ++end;
    std::size_t kept = end;
    if (std::strspn(path + start, ".") < end - start) {
      while (kept > start && (path[kept - 1] == '.' || path[kept - 1] == ' ')) --kept;
    }
    std::memmove(path + out, path + start, kept - start);
    out += kept - start;
    // The separator that ends the component, or the terminator after the last one.
    path[out++] = path[end];
    start = end + 1;
  }
}
