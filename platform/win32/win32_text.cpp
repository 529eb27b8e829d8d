// Win32 backend: text conversions between the system code page, UTF-16 and UTF-8, by the
// system's own tables.
#include "platform/win32/win32_system.h"

namespace platform {
namespace {

// `text` in code page `codePage` as UTF-16; empty when it cannot be converted.
std::wstring WideOf(UINT codePage, const std::string& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int units = ::MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  if (units <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  ::MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), units);
  return wide;
}

// UTF-16 `wide` in code page `codePage`; a character the code page lacks becomes the
// code page's default character.
std::string NarrowOf(UINT codePage, const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int bytes =
      ::WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string narrow(static_cast<std::size_t>(bytes), '\0');
  ::WideCharToMultiByte(codePage, 0, wide.data(), size, narrow.data(), bytes, nullptr, nullptr);
  return narrow;
}

}  // namespace

int win32WideCharToMultiByte(UINT codePage, DWORD flags, const wchar_t* wide, int chars, char* out,
                             int outBytes, const char* fallbackChar, BOOL* usedFallback) {
  return ::WideCharToMultiByte(codePage, flags, wide, chars, out, outBytes, fallbackChar,
                               usedFallback);
}

std::string win32SystemTextToUtf8(const std::string& text) {
  return NarrowOf(CP_UTF8, WideOf(CP_ACP, text));
}

std::string win32Utf8ToSystemText(const std::string& text) {
  return NarrowOf(CP_ACP, WideOf(CP_UTF8, text));
}

}  // namespace platform
