// The Path of the program: a narrow text buffer of 260 characters, terminator included,
// and the one way paths are composed into it.
#pragma once

#include "platform/win32_types.h"

using Path = char[platform::MAX_PATH];

// Formats into `out` like snprintf. When the result would not fit, `out` is emptied and 0
// is returned, so that a path is never cut into another path; 1 otherwise.
int FormatPath(Path& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
