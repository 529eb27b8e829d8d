// Path rules that depend only on the text of a path and on how the build reads paths, kept
// pure so that the rules of either build are tested from tables on Linux.
#pragma once

#include <string_view>

namespace platform {

// How a build reads a path: the Windows program as Windows does; the Linux program as
// Windows does too, and besides takes a path that begins with '/' as a native one.
enum class PathStyle { Windows, WindowsOverPosix };

// Both separators, in every style.
inline bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

// Whether `path` names the same place from any current folder and drive: a drive letter
// with its colon, alone ("C:") or before a separator ("C:\x", "C:/x"); a UNC path (two
// separators, then a name: "\\server\share"); in the WindowsOverPosix style also a native
// absolute path ("/home/me"). "Host", ".\Host", "\Host" (the current drive's root) and
// "C:Host" (the current folder of drive C:) are relative.
bool IsFullPath(std::string_view path, PathStyle style);

}  // namespace platform
