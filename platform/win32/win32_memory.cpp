// Win32 backend: GlobalAlloc's fixed blocks, from the system itself.
#include "platform/win32/win32_system.h"

namespace platform {

HGLOBAL win32GlobalAlloc(UINT flags, std::size_t bytes) { return ::GlobalAlloc(flags, bytes); }

std::size_t win32GlobalSize(HGLOBAL block) { return ::GlobalSize(block); }

HGLOBAL win32GlobalFree(HGLOBAL block) { return ::GlobalFree(block); }

}  // namespace platform
