// The installer folder: the folder that holds the running installer and its payload.
#pragma once

#include "support/path.h"

// Writes the installer folder into `out`: the first token of the command line (the
// program's own path) cut at its last separator, "X:\" for a program in the root of drive
// X. When that token holds no separator after its first character (a bare file name), or
// does not fit whole in the 260-character working copy, the folder of the running
// executable is used instead. Returns 1, or 0 with `out` emptied when neither gives a
// folder.
int GetInstallerFolder(Path& out);

// Writes the folder part of `path` into `out`: everything before its last backslash or
// forward slash, or everything up to and including a colon, with a backslash appended when
// the part ends with a colon. The first character is never examined. Returns 0, leaving
// `out` as it was, when no separator follows the first character.
int FolderOf(const char* path, Path& out);
