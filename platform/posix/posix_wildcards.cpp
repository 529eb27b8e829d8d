// POSIX backend: Windows' wildcard matching of names, as a directory search applies it.
#include <cstddef>
#include <string_view>

#include "platform/posix/posix_system.h"

namespace platform {
namespace {

// The index after the UTF-8 character that starts at `at`.
std::size_t AfterCharacter(std::string_view text, std::size_t at) {
  ++at;
  while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  return at;
}

}  // namespace

// '*' matches any run of characters, '?' exactly one; letters match in any case, as Wine
// folds them.
bool posixMatchesWildcards(std::string_view pattern, std::string_view name) {
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t starPattern = std::string_view::npos;
  std::size_t starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starPattern = ++p;
      starName = n;
    } else if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      n = AfterCharacter(name, n);
    } else if (const std::size_t after = p < pattern.size() ? AfterCharacter(pattern, p) : p;
               after > p && SameInAnyCase(pattern.substr(p, after - p),
                                          name.substr(n, AfterCharacter(name, n) - n))) {
      p = after;
      n = AfterCharacter(name, n);
    } else if (starPattern != std::string_view::npos) {
      p = starPattern;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// As on Windows, a final ".*" also matches a name without that extension, so "*.*"
// matches every name.
bool posixMatchesPattern(std::string_view pattern, std::string_view name) {
  if (posixMatchesWildcards(pattern, name)) return true;
  constexpr std::string_view anyExtension = ".*";
  return pattern.size() >= anyExtension.size() &&
         pattern.substr(pattern.size() - anyExtension.size()) == anyExtension &&
         posixMatchesWildcards(pattern.substr(0, pattern.size() - anyExtension.size()), name);
}

}  // namespace platform
