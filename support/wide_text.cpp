#include "support/wide_text.h"

#include <cwchar>

#include "platform/system.h"

int NarrowFromWide(const wchar_t* text, char* out, int outBytes) {
  return platform::WideCharToMultiByte(platform::CP_ACP, 0, text, -1, out, outBytes, nullptr,
                                       nullptr);
}

void FormatWideText(wchar_t* out, std::size_t count, const wchar_t* format, va_list arguments) {
  // vswprintf only reports that the output did not fit and may leave `out` unterminated,
  // so the terminator is written here whatever it did.
  out[0] = L'\0';
  std::vswprintf(out, count, format, arguments);
  out[count - 1] = L'\0';
}
