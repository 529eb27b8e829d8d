// The program's own tokenizer, over a table of command lines.
#include "support/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A table row is split by Split, which hands SplitCommandLine a writable copy of the line and a
// prefilled token table, then gathers entries up to the null one for comparison with the expected
// tokens. NumberedLine and NumberedTokens build matching input and expectation for the rows about
// the table's capacity. The second test calls the tokenizer directly on a local array, because
// token addresses and written terminators can be checked only against the buffer itself.
struct SplitCase {
  const char* name;
  std::string line;
  std::vector<std::string> tokens;
};

// Splits a copy of `line` and returns the tokens up to the null entry; a table without a
// null entry gives one more element, "<no null entry>".
std::vector<std::string> Split(const std::string& line) {
  std::vector<char> buffer(line.begin(), line.end());
  // The range copied above leaves out the string's own terminator, and the tokenizer gets only a
  // char pointer, without a length. For an empty line this byte is the whole buffer.
  buffer.push_back('\0');
  static char unset[] = "<no null entry>";
  TokenTable tokens;
  for (char*& entry : tokens) {
    // Every entry starts as a non-null text, so a null found below was written by
    // SplitCommandLine, and an entry it left alone can still be read.
    entry = unset;
  }
  SplitCommandLine(buffer.data(), tokens);
  std::vector<std::string> result;
  for (char* entry : tokens) {
    if (entry == nullptr) {
      return result;
    }
    // Copied into a string because the entries point into buffer, which is gone once this function
    // returns.
    result.emplace_back(entry);
  }
  result.emplace_back(unset);
  return result;
}

// "t0 t1 ... t(count-1)" and the tokens it holds.
std::string NumberedLine(int count) {
  std::string line;
  for (int i = 0; i < count; ++i) {
    // The blank goes in front of each token but the first, so a count of 3 gives "t0 t1 t2" with
    // no blank at the end.
    line += (i > 0 ? " t" : "t") + std::to_string(i);
  }
  return line;
}
std::vector<std::string> NumberedTokens(int count) {
  std::vector<std::string> tokens;
  for (int i = 0; i < count; ++i) {
    tokens.push_back("t" + std::to_string(i));
  }
  return tokens;
}

TEST(SplitCommandLine, FollowsTheTokenizerTable) {
  const std::vector<SplitCase> cases = {
      {"plain path", R"(C:\Setup\install.exe)", {R"(C:\Setup\install.exe)"}},
      {"quoted path with spaces and an option",
       R"("D:\My Files\install.exe" --silent)",
       {R"(D:\My Files\install.exe)", "--silent"}},
      {"two leading quotes are both skipped", R"(""D:\a b\i.exe" x)", {R"(D:\a b\i.exe)", "x"}},
      {"leading spaces are skipped", R"(   C:\i.exe  a)", {R"(C:\i.exe)", "a"}},
      {"a tab after the leading spaces makes the first token empty",
       "  \tC:\\i.exe",
       {"", R"(C:\i.exe)"}},
      {"a carriage return first makes the first token empty", "\rC:\\i.exe", {"", R"(C:\i.exe)"}},
      {"an unquoted path is cut at its space", R"(C:\a b\c.exe)", {R"(C:\a)", R"(b\c.exe)"}},
      {"tabs and carriage returns separate tokens", "a\tb\rc", {"a", "b", "c"}},
      {"a line feed ends the scan", "a b\nc d", {"a", "b"}},
      {"a line feed ends a quoted first token", "\"C:\\x y\\i.exe\nmore", {"C:\\x y\\i.exe"}},
      {"a line feed right after the closing quote", "\"C:\\x\\i.exe\"\n", {R"(C:\x\i.exe)"}},
      {"later tokens may be quoted", R"(a "b c" d)", {"a", "b c", "d"}},
      {"a token right after a closing quote",
       R"("C:\a b\i.exe"x y)",
       {R"(C:\a b\i.exe)", "x", "y"}},
      {"empty quotes start a token at the blank after them", R"(a "" b)", {"a", " b"}},
      {"several blanks between tokens", "a  \t b", {"a", "b"}},
      {"an empty line holds one empty token", "", {""}},
      {"blanks only hold one empty token", "   ", {""}},
      {"a lone quote holds one empty token", "\"", {""}},
      {"an unterminated quote runs to the end", R"("C:\a b\i.exe)", {R"(C:\a b\i.exe)"}},
      {"31 tokens fill the table", NumberedLine(31), NumberedTokens(31)},
      {"tokens beyond the 31st are not recorded, the 31st is whole", NumberedLine(40),
       NumberedTokens(31)},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Split(c.line), c.tokens);
  }
}

TEST(SplitCommandLine, WritesTerminatorsIntoTheLineItself) {
  char line[] = "\"C:\\a b\\i.exe\" x\n";
  TokenTable tokens;
  SplitCommandLine(line, tokens);
  EXPECT_EQ(tokens[0], line + 1);
  // The opening quote is at index 0, the path fills 1 to 12, the closing quote is at 13, the blank
  // at 14 and x at 15.
  EXPECT_EQ(tokens[1], line + 15);
  EXPECT_EQ(tokens[2], nullptr);
  EXPECT_EQ(line[13], '\0');
  // The line feed at 16 is overwritten as the closing quote at 13 is, so x ends there and the scan
  // goes no further.
  EXPECT_EQ(line[16], '\0');
}

}  // namespace
