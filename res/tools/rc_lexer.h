// The preprocessing and tokens of a resource script, for the build-time tools: comments
// dropped, quoted includes read in place, object-like #define names replaced by their
// values. Only the subset our script uses is understood; anything else is an error that
// names the file and line.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace rc {

// A fault in a script, its message starting with "file:line: ". Control characters of the
// file name and the message are shown as \xNN escapes, so that the message stays whole as
// a C string.
class ScriptError : public std::runtime_error {
 public:
  ScriptError(const std::string& file, int line, const std::string& message);
};

enum class TokenKind { Identifier, Number, String, Punctuation };

struct Token {
  TokenKind kind;
  std::string text;         // the name, the string's value, or the punctuation mark
  std::int64_t number = 0;  // for a number
  std::string file;         // where the token stands; for a replaced name, where it was used
  int line = 0;
};

// Whether `name` can name a file: a control character cannot (a NUL would cut the name
// short and open another file).
bool IsFileName(const std::string& name);

// The tokens of `text`, the script `file` (as messages name it), whose quoted includes are
// looked up in `folder`. A system include (#include <...>) is not read: the Win32 names it
// stands for are known to the parser. Throws ScriptError.
std::vector<Token> ReadTokens(const std::string& text, const std::string& file,
                              const std::string& folder);

}  // namespace rc
