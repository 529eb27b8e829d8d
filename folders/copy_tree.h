// Copying folders: the plain files of one folder, and whole folder trees.
#pragma once

#include "platform/ui.h"

// Shows "Copying:\n" and `source` on `statusLine` (when one is given), then copies every
// plain file of `source` into `target` with CopyOneFile, not descending. Every failure is
// recorded (copy_failures.h): a file whose source or target path would not fit in a Path
// is passed over and recorded, never cut, and so is the folder itself when its search
// pattern would not fit or the system cannot list it (an empty folder is no failure). An
// entry the directory search passes over (a name holding a backslash, '*' or '?') is
// recorded with the reason, and so is a file whose name differs from one copied before it
// only in letter case, which is not copied over it. The enumeration is drained before
// this returns.
void CopyFolderFiles(platform::HWND statusLine, const char* source, const char* target);

// Copies the tree at `source` into `target`: creates `target` (an existing folder is
// fine), copies its plain files with CopyFolderFiles, then each sub-folder the same way,
// depth first, in the order the directory search lists them. A `source` that cannot be
// found, at the top or below, is recorded and nothing is made for it; one that is a plain
// file gives an empty `target`. Links never lead the
// copy out of its trees: a `source` that is a linked folder (reparse point), at the top
// or below, is recorded and neither copied nor descended, and a `target` that is a linked
// folder is recorded and not entered. A target folder that cannot be created is recorded
// once, saying so when a file stands there; every file and folder below it is then
// recorded as not copied without being tried, and its sub-folders are still walked and
// shown. A sub-folder whose name differs from that of a file or folder copied before it
// only in letter case is recorded and not copied.
void CopyFolderTree(platform::HWND statusLine, const char* source, const char* target);
