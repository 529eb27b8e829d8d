// Texts made safe for a terminal, and the program's notices on stderr.
#include "platform/base/terminal_text.h"

#include <cstdio>

#include "platform/base/utf8.h"

namespace platform {
namespace {

// Turns text into a form a terminal only displays: TerminalSafe walks it one UTF-8 sequence at a
// time and writes control characters and malformed bytes as escapes. PrintNotice passes its line
// through that on the way to stderr, after running the hook held here, if one is set.
void (*clearBeforeNotice)() = nullptr;

void AppendEscape(const char* format, unsigned value, std::string& out) {
  char escape[8];
  std::snprintf(escape, sizeof escape, format, value);
  out += escape;
}

}  // namespace

std::string TerminalSafe(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const Utf8Sequence sequence = Utf8SequenceAt(text, at);
    if (!sequence.valid) {
      for (std::size_t k = 0; k < sequence.length; ++k) {
        AppendEscape("\\x%02x", static_cast<unsigned char>(text[at + k]), out);
      }
    } else if (IsControlCharacter(sequence.character)) {
      AppendEscape(sequence.character < 0x80 ? "\\x%02x" : "\\u%04x",
                   static_cast<unsigned>(sequence.character), out);
    } else {
      out.append(text, at, sequence.length);
    }
    // A malformed sequence still has a length of at least 1, so the loop moves on.
    at += sequence.length;
  }
  return out;
}

void SetClearBeforeNotice(void (*clear)()) { clearBeforeNotice = clear; }

void PrintNotice(std::string_view line) {
  if (clearBeforeNotice != nullptr) clearBeforeNotice();
  std::fprintf(stderr, "tolvanConfigInstaller: %s\n", TerminalSafe(line).c_str());
}

}  // namespace platform
