// The preprocessing and tokens of a resource script.
#include "res/tools/rc_lexer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "res/tools/file_io.h"

namespace rc {
namespace {

// Deep enough for any sound script, shallow enough to stop a file that includes itself.
constexpr int kMaxIncludeDepth = 16;
// The largest 32-bit value. ReadNumber compares against it after each digit, so its 64-bit sum
// cannot overflow however long the literal is.
constexpr std::int64_t kLargestNumber = 0xFFFFFFFF;
// Each mark becomes a token one character long. A minus is not part of a number here: -1 gives the
// mark and then the number 1, and the parser applies the sign.
const std::string kPunctuation = ",|()-~+";

bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }
// A newline is not a blank: Lex has to see it to count lines and to allow a directive again.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
// The cast matters where char is signed: a byte of 0x80 or above would be negative and pass for a
// control character.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// `text` with each control character as a \xNN escape.
std::string Printable(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (!IsControl(c)) {
      out += c;
      continue;
    }
    // Room for the backslash, the x, two hex digits and the closing NUL; the cast to unsigned char
    // keeps the value within two digits.
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
    out += escaped;
  }
  return out;
}

// What a piece of text is: a file, whose lines may hold directives and whose names are
// replaced, or the value of a #define, kept as it is written until the name is used.
enum class Mode { File, DefineValue };

// Where a piece of text is read from, for its includes and its messages.
struct Place {
  std::string file;
  std::string folder;
  int depth;
};

// Turns text into tokens in one pass. Lex hands # lines to Directive, and Include calls Lex again
// on the included file with the same output vector, so its tokens land where the #include stood.
// The members are shared by the whole recursion, which is why a #define in an included file also
// holds for the rest of the file that includes it.
class Preprocessor {
 public:
  // Appends the tokens of `text` to `out`, its first line being `line`.
  void Lex(const std::string& text, const Place& place, int line, Mode mode,
           std::vector<Token>& out);

 private:
  void Directive(const std::string& text, const Place& place, int line, std::vector<Token>& out);
  void Include(const std::string& argument, const Place& place, int line, std::vector<Token>& out);
  void Define(const std::string& argument, const Place& place, int line);
  // Appends `token`, a defined name replaced by its value (each name at most once within
  // its own replacement, as the C preprocessor does).
  void Emit(const Token& token, std::vector<Token>& out);

  // Values as written, the names inside them not yet replaced; Emit does that at each use. After
  // #define A B, a later #define B 3 still makes A give 3.
  std::map<std::string, std::vector<Token>> defines_;
  std::set<std::string> onceFiles_;
  // The names whose values Emit is putting out at this moment, through all its nested calls.
  std::set<std::string> replacing_;
};

// What tells a file that has said #pragma once, whichever way it was reached.
std::string OnceKey(const std::string& file) {
  // Works on the text of the path alone, without a look at the disk: ./a.rc and sub/../a.rc both
  // become a.rc.
  return std::filesystem::path(file).lexically_normal().string();
}

std::string Trimmed(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// The string literal starting at `at` (its opening quote); `at` ends past the closing
// quote. "" stands for a quote; \\, \n, \t and \r for themselves.
std::string ReadString(const std::string& text, std::size_t& at, const Place& place, int line) {
  std::string value;
  for (++at; at < text.size(); ++at) {
    const char c = text[at];
    // A string cannot span lines, so Lex need not count newlines inside one.
    if (c == '\n') break;
    if (c == '"') {
      if (at + 1 < text.size() && text[at + 1] == '"') {
        value += '"';
        ++at;
        continue;
      }
      ++at;
      return value;
    }
    if (static_cast<unsigned char>(c) >= 0x80) {
      throw ScriptError(place.file, line,
                        "non-ASCII character in a string: the script is kept in ASCII");
    }
    if (c == '\\') {
      // A backslash that ends the text has nothing after it; the NUL used instead falls to the
      // default case and is reported there, as is a backslash before a quote.
      const char escaped = at + 1 < text.size() ? text[at + 1] : '\0';
      switch (escaped) {
        case '\\':
          value += '\\';
          break;
        case 'n':
          value += '\n';
          break;
        case 't':
          value += '\t';
          break;
        case 'r':
          value += '\r';
          break;
        default:
          throw ScriptError(place.file, line,
                            std::string("unsupported escape '\\") + escaped + "' in a string");
      }
      ++at;
      continue;
    }
    value += c;
  }
  throw ScriptError(place.file, line, "unterminated string");
}

// The number starting at `at`, decimal or 0x hexadecimal; `at` ends past it.
std::int64_t ReadNumber(const std::string& text, std::size_t& at, const Place& place, int line) {
  const std::size_t start = at;
  int base = 10;
  if (text.compare(at, 2, "0x") == 0 || text.compare(at, 2, "0X") == 0) {
    base = 16;
    at += 2;
  }
  std::int64_t value = 0;
  std::size_t digits = 0;
  // Runs over name characters and not just digits, so that 10L is one malformed number and not a
  // number followed by a name.
  for (; at < text.size() && IsNameChar(text[at]); ++at, ++digits) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[at])));
    const bool decimal = c >= '0' && c <= '9';
    const bool hex = base == 16 && c >= 'a' && c <= 'f';
    if (!decimal && !hex) {
      while (at < text.size() && IsNameChar(text[at])) ++at;
      throw ScriptError(place.file, line,
                        "malformed number '" + text.substr(start, at - start) + "'");
    }
    value = value * base + (decimal ? c - '0' : c - 'a' + 10);
    if (value > kLargestNumber) {
      throw ScriptError(place.file, line, "number out of range");
    }
  }
  if (digits == 0) throw ScriptError(place.file, line, "malformed number");
  return value;
}

void Preprocessor::Lex(const std::string& text, const Place& place, int line, Mode mode,
                       std::vector<Token>& out) {
  // Blanks and comments leave this flag alone, so a directive may follow them; a token clears it
  // until the next newline. A # after a token is then an unexpected character.
  bool lineStart = true;
  std::size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (c == '\n') {
      ++line;
      lineStart = true;
      ++at;
      continue;
    }
    if (IsBlank(c)) {
      ++at;
      continue;
    }
    if (text.compare(at, 2, "//") == 0) {
      // Stops at the newline and not past it, so that the newline branch counts the line.
      at = text.find('\n', at);
      if (at == std::string::npos) at = text.size();
      continue;
    }
    if (text.compare(at, 2, "/*") == 0) {
      const std::size_t end = text.find("*/", at + 2);
      if (end == std::string::npos) throw ScriptError(place.file, line, "unterminated comment");
      for (; at < end; ++at) {
        if (text[at] == '\n') ++line;
      }
      at = end + 2;
      continue;
    }
    if (c == '#' && mode == Mode::File && lineStart) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      Directive(text.substr(at + 1, end - at - 1), place, line, out);
      at = end;
      continue;
    }
    lineStart = false;
    Token token{TokenKind::Punctuation, "", 0, place.file, line};
    if (c == '"') {
      token.kind = TokenKind::String;
      token.text = ReadString(text, at, place, line);
    } else if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
      const std::size_t start = at;
      token.kind = TokenKind::Number;
      token.number = ReadNumber(text, at, place, line);
      token.text = text.substr(start, at - start);
    } else if (IsNameStart(c)) {
      const std::size_t start = at;
      while (at < text.size() && IsNameChar(text[at])) ++at;
      token.kind = TokenKind::Identifier;
      token.text = text.substr(start, at - start);
    } else if (kPunctuation.find(c) != std::string::npos) {
      token.text = std::string(1, c);
      ++at;
    } else if (static_cast<unsigned char>(c) >= 0x80) {
      throw ScriptError(place.file, line, "non-ASCII character: the script is kept in ASCII");
    } else {
      throw ScriptError(place.file, line, std::string("unexpected character '") + c + "'");
    }
    // The value of a #define is stored unreplaced; going through Emit here would tie it to the
    // definitions known so far.
    if (mode == Mode::File) {
      Emit(token, out);
    } else {
      out.push_back(token);
    }
  }
}

void Preprocessor::Directive(const std::string& text, const Place& place, int line,
                             std::vector<Token>& out) {
  if (!text.empty() && text.back() == '\\') {
    throw ScriptError(place.file, line, "a directive continued on the next line is not supported");
  }
  std::size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  const std::size_t start = at;
  while (at < text.size() && IsNameChar(text[at])) ++at;
  const std::string name = text.substr(start, at - start);
  const std::string argument = text.substr(at);
  if (name == "include") {
    Include(Trimmed(argument), place, line, out);
  } else if (name == "define") {
    Define(argument, place, line);
  } else if (name == "pragma" && Trimmed(argument) == "once") {
    // The current file is still read to its end; the entry only makes later includes of it pass
    // over.
    onceFiles_.insert(OnceKey(place.file));
  } else if (name == "pragma") {
    throw ScriptError(place.file, line, "unsupported #pragma '" + Trimmed(argument) + "'");
  } else {
    throw ScriptError(place.file, line, "unsupported directive '#" + name + "'");
  }
}

// A quoted name is read from the including file's folder; a system header is passed over.
void Preprocessor::Include(const std::string& argument, const Place& place, int line,
                           std::vector<Token>& out) {
  // A NUL stands for an argument that opens with neither a quote nor <, and leads to the same
  // error as a missing closing mark.
  const char close = argument.empty()     ? '\0'
                     : argument[0] == '"' ? '"'
                     : argument[0] == '<' ? '>'
                                          : '\0';
  const std::size_t end = close == '\0' ? std::string::npos : argument.find(close, 1);
  if (end == std::string::npos || !Trimmed(argument.substr(end + 1)).empty()) {
    throw ScriptError(place.file, line, "malformed #include");
  }
  if (close == '>') return;
  const std::string name = argument.substr(1, end - 1);
  if (!IsFileName(name)) {
    throw ScriptError(place.file, line, "the name of an include file holds a control character");
  }
  // Opened as joined: the normal form drops the root of a "\\?\" path on Windows.
  const std::filesystem::path path = std::filesystem::path(place.folder) / name;
  if (onceFiles_.count(OnceKey(path.string())) != 0) return;
  if (place.depth >= kMaxIncludeDepth) {
    throw ScriptError(place.file, line, "includes nested too deeply");
  }
  std::string content;
  if (!ReadWholeFile(path.string(), &content)) {
    throw ScriptError(place.file, line, "cannot open include file '" + name + "'");
  }
  // The included file brings its own folder, from which its own quoted includes are looked up.
  const Place included{path.string(), path.parent_path().string(), place.depth + 1};
  Lex(content, included, 1, Mode::File, out);
}

// An object-like name and its value; a name may be defined again only with the same value.
void Preprocessor::Define(const std::string& argument, const Place& place, int line) {
  std::size_t at = 0;
  while (at < argument.size() && IsBlank(argument[at])) ++at;
  const std::size_t start = at;
  if (at >= argument.size() || !IsNameStart(argument[at])) {
    throw ScriptError(place.file, line, "malformed #define");
  }
  while (at < argument.size() && IsNameChar(argument[at])) ++at;
  const std::string name = argument.substr(start, at - start);
  // Only a parenthesis right behind the name counts: #define A (1) has a blank there and is a
  // plain value.
  if (at < argument.size() && argument[at] == '(') {
    throw ScriptError(place.file, line, "macros with parameters are not supported");
  }
  std::vector<Token> value;
  Lex(argument.substr(at), place, line, Mode::DefineValue, value);
  // An existing entry is left as it is and returned for the comparison below. An empty value is
  // accepted and makes the name vanish where it is used.
  const auto [existing, added] = defines_.emplace(name, value);
  if (added) return;
  // File and line are left out, since a repeated definition stands elsewhere. Spelling counts:
  // 0x10 and 16 are different values here.
  const auto sameToken = [](const Token& a, const Token& b) {
    return a.kind == b.kind && a.text == b.text;
  };
  if (!std::equal(value.begin(), value.end(), existing->second.begin(), existing->second.end(),
                  sameToken)) {
    throw ScriptError(place.file, line, "'" + name + "' is defined again with another value");
  }
}

void Preprocessor::Emit(const Token& token, std::vector<Token>& out) {
  const auto define =
      token.kind == TokenKind::Identifier ? defines_.find(token.text) : defines_.end();
  // Without the second test, #define A A would recurse without end.
  if (define == defines_.end() || replacing_.count(token.text) != 0) {
    out.push_back(token);
    return;
  }
  replacing_.insert(token.text);
  // Each part is a copy, because it takes the position of the use while the stored value must stay
  // unchanged for the next one.
  for (Token part : define->second) {
    part.file = token.file;
    part.line = token.line;
    Emit(part, out);
  }
  replacing_.erase(token.text);
}

}  // namespace

ScriptError::ScriptError(const std::string& file, int line, const std::string& message)
    : std::runtime_error(Printable(file + ":" + std::to_string(line) + ": " + message)) {}

bool IsFileName(const std::string& name) {
  return std::none_of(name.begin(), name.end(), IsControl);
}

std::vector<Token> ReadTokens(const std::string& text, const std::string& file,
                              const std::string& folder) {
  // A new object for each call, so that no definition carries over from one script to another.
  Preprocessor preprocessor;
  std::vector<Token> tokens;
  preprocessor.Lex(text, {file, folder, 0}, 1, Mode::File, tokens);
  return tokens;
}

}  // namespace rc
