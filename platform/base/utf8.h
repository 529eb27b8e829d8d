// UTF-8 taken apart one sequence at a time and put together one character at a time, for
// the texts the program shows (the transcript, the lines it prints) and the ones it reads
// in another encoding; and which characters of them are controls.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

struct Utf8Sequence {
  // Bytes taken: the whole sequence when it is well formed, else the length of its longest
  // well-formed beginning (at least 1), which stands for one replacement character.
  std::size_t length;
  bool valid;
  char32_t character;  // when valid
};

// The sequence that starts at `at` (< text.size()). Overlong forms, surrogates and values
// beyond U+10FFFF are not well formed.
Utf8Sequence Utf8SequenceAt(std::string_view text, std::size_t at);

// Appends the UTF-8 form of `character` (at most U+10FFFF, no surrogate) to `out`.
void AppendUtf8(char32_t character, std::string& out);

// Whether `character` is a control character (C0, DEL or C1), which shown as it is could
// drive the terminal that shows it.
inline bool IsControlCharacter(char32_t character) {
  return character < 0x20 || (character >= 0x7F && character <= 0x9F);
}

// U+FFFD, the replacement for what cannot be told as a character.
inline constexpr char kReplacementCharacter[] = "\xEF\xBF\xBD";

}  // namespace platform
