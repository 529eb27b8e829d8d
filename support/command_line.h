// The program's own command-line tokenizer.
#pragma once

#include <cstddef>

// A token table: pointers into the split line, the entry after the last token null.
constexpr std::size_t kTokenTableEntries = 32;
using TokenTable = char* [kTokenTableEntries];

// Splits `line` in place, writing terminators into it, and fills `tokens`, ending them with
// a null entry. A line that begins with a double quote has its first token up to the next
// double quote, after any further leading quotes; any other line, after any leading
// spaces, up to the first space, tab, carriage return or line feed. Later tokens are
// separated by whitespace and may be quoted the same way; a line feed ends the scan. At
// most 31 tokens are recorded: the scan ends where a 32nd would begin, so every recorded
// token is whole.
void SplitCommandLine(char* line, TokenTable& tokens);
