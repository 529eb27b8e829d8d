// printf-style formatting into string objects.
#pragma once

#include <string>

// The text that `format` gives. It is formatted in a 1024-character buffer; a longer text
// is formatted again at its full length, so that a path is never cut into another path.
// An encoding error gives the empty string.
std::string FormatToString(const char* format, ...) __attribute__((format(printf, 1, 2)));
