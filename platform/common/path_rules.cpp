/*
 * Classifies a path from at most its first three characters, checking the length before reading
 * each.
 */
#include "platform/common/path_rules.h"

namespace platform {
namespace {

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

bool IsFullPath(std::string_view path, PathStyle style) {
  if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':') {
    return path.size() == 2 || IsPathSeparator(path[2]);
  }
  if (style == PathStyle::WindowsOverPosix && !path.empty() && path[0] == '/') return true;
  // The third character must begin a name, so "\\" alone and "\\\x" both give false.
  return path.size() >= 3 && IsPathSeparator(path[0]) && IsPathSeparator(path[1]) &&
         !IsPathSeparator(path[2]);
}

}  // namespace platform
