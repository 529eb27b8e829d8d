// Only the conversions between a code page's text and UTF-16.
#include "platform/win32_common/win32_utf16.h"

namespace platform {

std::wstring win32WideOf(UINT codePage, const std::string& text) {
  // An empty text must leave here, as the system call rejects a length of zero.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // Without an output buffer the call only counts units; the explicit length leaves out a
  // terminator and keeps embedded nulls.
  const int units = ::MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  if (units <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  ::MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), units);
  return wide;
}

std::string win32NarrowOf(UINT codePage, const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  // Measured, not assumed: U+00E9 is one unit but two bytes in UTF-8.
  const int bytes =
      ::WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  // A caller cannot tell this failure from empty input.
  if (bytes <= 0) return {};
  std::string narrow(static_cast<std::size_t>(bytes), '\0');
  ::WideCharToMultiByte(codePage, 0, wide.data(), size, narrow.data(), bytes, nullptr, nullptr);
  return narrow;
}

}  // namespace platform
