// Win32 backend: text conversions between the system code page, UTF-16 and UTF-8, by the
// system's own tables.
#include "platform/win32/win32_system.h"
#include "platform/win32_common/win32_utf16.h"

namespace platform {

int win32WideCharToMultiByte(UINT codePage, DWORD flags, const wchar_t* wide, int chars, char* out,
                             int outBytes, const char* fallbackChar, BOOL* usedFallback) {
  return ::WideCharToMultiByte(codePage, flags, wide, chars, out, outBytes, fallbackChar,
                               usedFallback);
}

std::string win32SystemTextToUtf8(const std::string& text) {
  return win32NarrowOf(CP_UTF8, win32WideOf(CP_ACP, text));
}

std::string win32Utf8ToSystemText(const std::string& text) {
  return win32NarrowOf(CP_ACP, win32WideOf(CP_UTF8, text));
}

}  // namespace platform
