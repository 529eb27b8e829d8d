#include "support/messages.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "support/platform_id.h"
#include "support/tracked_memory.h"
#include "support/wide_text.h"

namespace {

// Room of a wide message beyond its format's own characters: 1024 bytes of UTF-16, kept
// as a count of characters so that a 4-byte wchar_t gets as much room as Windows.
constexpr std::size_t kWideMessageRoom = 512;
// Room of the narrow form of a wide message, and of an information text, beyond the
// format's own length, in bytes.
constexpr std::size_t kNarrowMessageRoom = 1024;

constexpr platform::UINT kForegroundTaskModal = platform::MB_SETFOREGROUND | platform::MB_TASKMODAL;

}  // namespace

int ShowWideMessage(const wchar_t* format, platform::UINT type, const wchar_t* caption,
                    va_list arguments) {
  const std::size_t formatLength = std::wcslen(format);
  const std::size_t textCount = formatLength + kWideMessageRoom;
  const int size = static_cast<int>(textCount * sizeof(wchar_t));
  auto* text = static_cast<wchar_t*>(TrackedAlloc(size));
  int result = 0;
  if (GetPlatformId() == static_cast<int>(platform::VER_PLATFORM_WIN32_NT)) {
    FormatWideText(text, textCount, format, arguments);
    result = platform::MessageBoxW(nullptr, text, caption, type);
  } else {
    auto* narrow = static_cast<char*>(TrackedAlloc(size));
    FormatWideText(text, textCount, format, arguments);
    if (NarrowFromWide(text, narrow, static_cast<int>(formatLength + kNarrowMessageRoom)) >= 1) {
      char narrowCaption[1024];
      // A caption that cannot be converted leaves the buffer unspecified: show none.
      if (NarrowFromWide(caption, narrowCaption, sizeof narrowCaption) == 0) {
        narrowCaption[0] = '\0';
      }
      result = platform::MessageBoxA(nullptr, narrow, narrowCaption, type);
    }
    TrackedFree(narrow);
  }
  TrackedFree(text);
  return result;
}

int ShowTaskModalWideMessage(const wchar_t* caption, const wchar_t* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int result = ShowWideMessage(format, platform::MB_TASKMODAL, caption, arguments);
  va_end(arguments);
  return result;
}

void ShowInfoMessage(const char* caption, platform::UINT type, const char* format, ...) {
  const std::size_t size = std::strlen(format) + kNarrowMessageRoom;
  auto* buffer = static_cast<char*>(TrackedAlloc(static_cast<int>(size)));
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(buffer, size, format, arguments);
  va_end(arguments);
  platform::MessageBoxA(nullptr, buffer, caption, type | kForegroundTaskModal);
  TrackedFree(buffer);
}

int AskYesNo(const char* caption, platform::UINT type, const char* format, ...) {
  char text[2048];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  const int result = platform::MessageBoxA(nullptr, text, caption,
                                           type | platform::MB_YESNO | kForegroundTaskModal);
  return result == platform::IDYES ? 1 : 0;
}
