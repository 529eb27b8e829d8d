// Letter case of the program's names, the same under every locale.
#pragma once

#include <string>

// `name` with the letters A to Z replaced by a to z; every other character, letters above
// code 127 included, is left as it is.
inline std::string LowerAsciiLetters(std::string name) {
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}
