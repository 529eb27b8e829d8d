// The terminal-safe form of any bytes: it is well-formed UTF-8 holding no character that
// could drive a terminal (C0, DEL, C1), and text that holds none and is well formed is
// shown as it is.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/terminal_text.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Whether `text` is well-formed UTF-8 with no character that could drive a terminal.
bool IsTerminalSafe(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    char32_t character = 0;
    const int length = Utf8LengthAt(text, at, character);
    if (length < 0 || DrivesATerminal(character)) return false;
    at += length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string shown = platform::TerminalSafe(text);
  FuzzCheck(IsTerminalSafe(shown), "the text shown holds no control and is well-formed UTF-8");
  FuzzCheck(!IsTerminalSafe(text) || shown == text, "a safe text is shown as it is");
  FuzzCheck(shown.size() >= text.size(), "nothing of the text is dropped");
  return 0;
}
