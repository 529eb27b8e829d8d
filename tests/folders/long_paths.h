// Windows paths of an exact length, for cases at the Path limit.
#pragma once

#include <string>

namespace testing_support {

// A path below C:\ made of folders named with `fill`, exactly `length` characters long.
inline std::string PathOfLength(std::size_t length, char fill) {
  std::string path = "C:";
  while (path.size() < length) {
    const std::size_t room = length - path.size() - 1;
    path += "\\" + std::string(room > 100 ? 100 : room, fill);
  }
  return path;
}

}  // namespace testing_support
