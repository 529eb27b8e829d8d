// Choosing the destination: a default from the installation lookup, confirmed or edited
// by the user in the destination dialog, normalised, validated and created if missing.
#pragma once

#include "support/path.h"

// The accepted destination folder, a process-wide Path valid for the rest of the process.
// The first call proposes a default (the installation found, else the kelvo folder of the
// system drive) and asks until the user accepts a usable folder, creating it when it is
// missing; every later call returns the first result at once. Ends the process instead of
// returning when the user cancels or has been refused too often.
const char* DetermineDestination();

// Normalises `path` in place: the trailing dots and blanks of its components go as Windows
// drops them (DropTrailingDotsAndBlanks), so that every path below it names the folder
// that is checked; then one trailing separator is removed, and a bare drive (C:,
// C:\, or a drive-relative name of one character) becomes its kelvo folder. 1 when the
// result is a usable folder path (a bare drive, an existing folder, or nothing there yet),
// 0 when an entry that is not a folder occupies it.
int CheckDestinationPath(Path& path);

// The folder part of `candidate` into `folder`: scanning back from its last character, a
// backslash or forward slash ends it (the separator is dropped), and a colon ends it just
// after the colon; the empty text when it has neither.
void CutAtLastSeparator(const char* candidate, Path& folder);

// Makes the next DetermineDestination determine the destination anew; for tests.
void ForgetDestination();
