/*
 * Scans the line once in two states, nulling the delimiter that closes a word, then seeking the
 * next start; the tokens point into the line, so it must outlive them.
 */
#include "support/command_line.h"

namespace {

enum class Delimiter { Blank, Quote };
enum class State { InWord, Between };

bool IsWhitespace(char c) { return c == '\0' || c == '\t' || c == ' ' || c == '\r' || c == '\n'; }

// Whether `c` separates tokens while `delimiter` is the current delimiter.
bool CountsAsDelimiter(char c, Delimiter delimiter) {
  // Null counts because the scan writes it: in "a b" the blank is already null when b looks at the
  // character before it.
  return delimiter == Delimiter::Blank ? IsWhitespace(c) : c == '\0' || c == '"';
}

}  // namespace

void SplitCommandLine(char* line, TokenTable& tokens) {
  Delimiter delimiter = Delimiter::Blank;
  char* position = line;
  if (*position == '"') {
    delimiter = Delimiter::Quote;
    ++position;
  }
  const char delimiterCharacter = delimiter == Delimiter::Quote ? '"' : ' ';
  while (*position == delimiterCharacter) {
    ++position;
  }

  std::size_t count = 0;
  tokens[count++] = position;
  State state = State::InWord;
  char* c = position;
  for (; *c != '\0' && *c != '\n'; ++c) {
    if (state == State::InWord) {
      if (CountsAsDelimiter(*c, delimiter)) {
        *c = '\0';
        delimiter = Delimiter::Blank;
        state = State::Between;
      }
      continue;
    }
    if (*c == '"') {
      delimiter = Delimiter::Quote;
    }
    if (CountsAsDelimiter(c[-1], delimiter) && !CountsAsDelimiter(*c, delimiter)) {
      // The last of the 32 entries is kept for the closing null.
      if (count == kTokenTableEntries - 1) {
        break;
      }
      tokens[count++] = c;
      state = State::InWord;
    }
  }
  // The loop stops on a line feed without closing the word before it.
  if (*c == '\n') {
    *c = '\0';
  }
  tokens[count] = nullptr;
}
