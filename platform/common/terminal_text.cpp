// Texts made safe for a terminal, and the program's notices on stderr.
#include "platform/common/terminal_text.h"

#include <cstdio>

#include "platform/common/progress_line.h"
#include "platform/common/utf8.h"

namespace platform {
namespace {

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
        // Through unsigned char, byte 0xff gives \xff; a negative char would widen to ffffffff and
        // be cut.
        AppendEscape("\\x%02x", static_cast<unsigned char>(text[at + k]), out);
      }
    } else if (IsControlCharacter(sequence.character)) {
      AppendEscape(sequence.character < 0x80 ? "\\x%02x" : "\\u%04x",
                   static_cast<unsigned>(sequence.character), out);
    } else {
      out.append(text, at, sequence.length);
    }
    // The loop ends only because each sequence has a length of at least one.
    at += sequence.length;
  }
  return out;
}

void PrintNotice(std::string_view line) {
  progress_line::Clear();
  // Only `line` is escaped, so the closing line break stays real.
  std::fprintf(stderr, "tolvanConfigInstaller: %s\n", TerminalSafe(line).c_str());
}

}  // namespace platform
