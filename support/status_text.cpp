/*
 * Puts wide text on a window, formatted first in one shared buffer that the next formatted text
 * overwrites.
 */
#include "support/status_text.h"

#include <cstdarg>
#include <iterator>

#include "support/platform_id.h"
#include "support/wide_text.h"

namespace {

// The last text formatted by SetStatusTextFormat.
wchar_t statusText[2048];

}  // namespace

void SetStatusTextWide(platform::HWND window, const wchar_t* text) {
  if (GetPlatformId() == static_cast<int>(platform::VER_PLATFORM_WIN32_NT)) {
    platform::SetWindowTextW(window, text);
    return;
  }
  char narrow[1024];
  // The count includes the terminator, so an empty text gives 1 and still clears the window; only
  // a failed conversion gives 0.
  if (NarrowFromWide(text, narrow, sizeof narrow) > 0) {
    platform::SetWindowTextA(window, narrow);
  }
}

void SetStatusTextFormat(platform::HWND window, const wchar_t* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  FormatWideText(statusText, std::size(statusText), format, arguments);
  va_end(arguments);
  SetStatusTextWide(window, statusText);
}
