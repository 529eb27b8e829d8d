// The wildcard matcher of the directory search over any pattern and name (the input split
// at its first NUL byte): "*" matches every name, "*.*" too, a name matches itself as a
// pattern (unless it holds a stray UTF-8 continuation byte), letter case never matters,
// and a star added at either end loses no match.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/posix/posix_system.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Whether every UTF-8 continuation byte of `text` follows a byte of the same character, so
// that '?' takes the same bytes in the name as in the pattern.
bool HoldsNoStrayContinuation(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool continuation = (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
    if (continuation && (i == 0 || static_cast<unsigned char>(text[i - 1]) < 0x80)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string_view pattern = input.substr(0, split);
  const std::string_view name =
      split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
  using platform::posixMatchesPattern;
  using platform::posixMatchesWildcards;

  FuzzCheck(posixMatchesWildcards("*", name), "\"*\" matches every name");
  FuzzCheck(posixMatchesPattern("*.*", name), "\"*.*\" matches every name");
  FuzzCheck(!HoldsNoStrayContinuation(name) || posixMatchesWildcards(name, name),
            "a name matches itself");
  const bool matches = posixMatchesWildcards(pattern, name);
  FuzzCheck(
      posixMatchesWildcards(platform::LowerAsciiLetters(std::string(pattern)), name) == matches &&
          posixMatchesWildcards(pattern, platform::LowerAsciiLetters(std::string(name))) == matches,
      "letter case does not change a match");
  FuzzCheck(!matches || posixMatchesPattern(pattern, name), "a wildcard match is a pattern match");
  FuzzCheck(!matches || (posixMatchesWildcards("*" + std::string(pattern), name) &&
                         posixMatchesWildcards(std::string(pattern) + "*", name)),
            "a star at either end keeps a match");
  return 0;
}
