// Results given back as Windows' calls give them, by the dispatch and the backends alike.
#pragma once

#include <cstdio>
#include <string>

#include "platform/win32_types.h"

namespace platform {

// Closes a stream, writing out what it holds: FALSE with errno set when the stream had
// failed before, or cannot be written out or closed. fclose and the replacements' streams
// close through it.
BOOL CloseStreamChecked(std::FILE* stream);

// Copies `path`, the running executable's full path, into `out` as GetModuleFileNameA
// does: the length copied, or for a buffer too small the cut, terminated path, `size` and
// ERROR_INSUFFICIENT_BUFFER; 0 and that error for no buffer at all. The error is set
// through `setLastError`, the caller's own.
DWORD CopyModuleFileName(const std::string& path, char* out, DWORD size,
                         void (*setLastError)(DWORD));

}  // namespace platform
