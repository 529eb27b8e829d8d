// The command-line tokenizer and the installer-folder cut over any line: every token is a
// piece of the line as it was, the tokens follow one another without overlapping, and the
// folder cut from the first token is a prefix of that token.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/command_line.h"
#include "support/installer_folder.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The first token's rules: up to the next quote after a leading quote, else up to the
// first blank.
void CheckFirstToken(const std::string& line, const std::string& token) {
  if (!line.empty() && line[0] == '"') {
    FuzzCheck(token.find('"') == std::string::npos, "a quoted first token holds no quote");
  } else {
    FuzzCheck(token.find_first_of(" \t\r\n") == std::string::npos,
              "an unquoted first token holds no blank");
  }
}

// The folder cut from `token` is the token's start, with a backslash after a final colon.
void CheckFolderCut(const char* token) {
  Path folder = "unchanged";
  if (FolderOf(token, folder) == 0) return;
  const std::size_t length = std::strlen(folder);
  FuzzCheck(length > 0 && length < sizeof folder, "a cut folder fits its buffer");
  const bool colonEnding = length >= 2 && folder[length - 1] == '\\' && folder[length - 2] == ':';
  const std::size_t fromToken = colonEnding ? length - 1 : length;
  FuzzCheck(std::strncmp(folder, token, fromToken) == 0, "the cut folder is a prefix of the token");
  FuzzCheck(fromToken < std::strlen(token) || token[fromToken - 1] == ':',
            "the cut folder is shorter than the token");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line = InputText(data, size);
  std::vector<char> buffer(line.begin(), line.end());
  buffer.push_back('\0');
  const char* const begin = buffer.data();
  const char* const end = begin + buffer.size();

  TokenTable tokens;
  SplitCommandLine(buffer.data(), tokens);

  std::size_t count = 0;
  const char* previousEnd = begin;
  for (; count < kTokenTableEntries && tokens[count] != nullptr; ++count) {
    const char* token = tokens[count];
    FuzzCheck(token >= previousEnd && token < end, "tokens lie in the line, in order");
    const std::size_t length = strnlen(token, static_cast<std::size_t>(end - token));
    FuzzCheck(token + length < end, "every token is terminated inside the line");
    const std::size_t offset = static_cast<std::size_t>(token - begin);
    FuzzCheck(line.compare(offset, length, token, length) == 0, "a token is a piece of the line");
    FuzzCheck(std::memchr(token, '\n', length) == nullptr, "no token holds a line feed");
    previousEnd = token + length;
  }
  FuzzCheck(count >= 1 && count < kTokenTableEntries, "one to 31 tokens, then the null entry");
  CheckFirstToken(line, tokens[0]);
  CheckFolderCut(tokens[0]);
  return 0;
}
