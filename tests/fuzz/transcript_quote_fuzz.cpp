// The transcript's JSON string over any bytes: it is one JSON string (RFC 8259) on one line
// with no character that could drive a terminal, and it parses back to the text as given,
// each ill-formed UTF-8 piece read as one U+FFFD.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/utf8.h"
#include "platform/common/transcript.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The value of four hexadecimal digits at `at`, or -1.
long HexAt(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return -1;
  long value = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

// The text of `json` read as one JSON string, or nothing when it is not one; a raw byte
// outside an escape must be part of well-formed UTF-8 and no control.
std::optional<std::string> ParseJsonString(std::string_view json) {
  if (json.size() < 2 || json.front() != '"' || json.back() != '"') return std::nullopt;
  std::string text;
  std::size_t at = 1;
  const std::size_t end = json.size() - 1;
  while (at < end) {
    if (json[at] != '\\') {
      char32_t character = 0;
      const int length = Utf8LengthAt(json.substr(0, end), at, character);
      if (length < 0 || character == '"' || DrivesATerminal(character)) return std::nullopt;
      text.append(json.substr(at, length));
      at += length;
      continue;
    }
    if (at + 1 >= end) return std::nullopt;
    const char escaped = json[at + 1];
    at += 2;
    const std::string_view simple = "\"\\/bfnrt";
    const std::string_view meant = "\"\\/\b\f\n\r\t";
    if (simple.find(escaped) != std::string_view::npos) {
      text += meant[simple.find(escaped)];
      continue;
    }
    if (escaped != 'u') return std::nullopt;
    long unit = HexAt(json, at);
    at += 4;
    if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return std::nullopt;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      const long low = json.compare(at, 2, "\\u") == 0 ? HexAt(json, at + 2) : -1;
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      at += 6;
    }
    platform::AppendUtf8(static_cast<char32_t>(unit), text);
  }
  return at == end ? std::optional<std::string>(text) : std::nullopt;
}

// `text` with each ill-formed piece replaced by U+FFFD.
std::string WithReplacements(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    char32_t character = 0;
    const int length = Utf8LengthAt(text, at, character);
    if (length > 0) {
      out.append(text.substr(at, length));
      at += length;
    } else {
      out += platform::kReplacementCharacter;
      at += -length;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string json = platform::transcript::Quote(text);
  FuzzCheck(json.find('\n') == std::string::npos, "the string stays on one line");
  const std::optional<std::string> parsed = ParseJsonString(json);
  FuzzCheck(parsed.has_value(), "the string is one JSON string, with no raw control character");
  FuzzCheck(*parsed == WithReplacements(text), "the string reads back as the text, U+FFFD aside");
  return 0;
}
