// UTF-8 sequences, read and written.
#include "platform/base/utf8.h"

namespace platform {

// Converts between UTF-8 bytes and code points. Decoding takes from the lead byte the number of
// continuation bytes and the range allowed for the first of them, then gathers six bits from each;
// encoding picks the shortest form by the size of the value.
Utf8Sequence Utf8SequenceAt(std::string_view text, std::size_t at) {
  const unsigned lead = static_cast<unsigned char>(text[at]);
  std::size_t continuations = 0;
  unsigned low = 0x80;
  unsigned high = 0xBF;
  char32_t character = 0;
  if (lead < 0x80) {
    return {1, true, lead};
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    continuations = 1;
    character = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuations = 2;
    character = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuations = 3;
    character = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;   // no overlong forms
    if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    // Stray continuation bytes, 0xC0 and 0xC1 (which could only begin overlong forms) and 0xF5
    // upward are each one bad byte.
    return {1, false, 0};
  }
  std::size_t length = 1;
  while (length <= continuations) {
    if (at + length >= text.size()) return {length, false, 0};
    const unsigned next = static_cast<unsigned char>(text[at + length]);
    // The offending byte is not counted, so the caller meets it again as a lead: E2 41 gives an
    // invalid length of 1, then a valid 'A'.
    if (next < low || next > high) return {length, false, 0};
    character = (character << 6) | (next & 0x3Fu);
    // Only the first continuation has a narrowed range.
    low = 0x80;
    high = 0xBF;
    ++length;
  }
  return {length, true, character};
}

// U+20AC takes the third branch and becomes E2 82 AC. The value is not checked here.
void AppendUtf8(char32_t character, std::string& out) {
  if (character < 0x80) {
    out += static_cast<char>(character);
  } else if (character < 0x800) {
    out += static_cast<char>(0xC0 | (character >> 6));
    out += static_cast<char>(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    out += static_cast<char>(0xE0 | (character >> 12));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (character & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (character >> 18));
    out += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (character & 0x3F));
  }
}

}  // namespace platform
