// Copying folders: the plain files of one folder, and whole folder trees.
#pragma once

#include "platform/ui.h"

// Shows "Copying:\n" and `source` on `statusLine` (when one is given), then copies every
// plain file of `source` into `target` with CopyOneFile, not descending. Every failure is
// recorded (copy_failures.h): a file whose source or target path would not fit in a Path
// is passed over and recorded, never cut, and so is the folder itself when its search
// pattern would not fit. The enumeration is drained before this returns.
void CopyFolderFiles(platform::HWND statusLine, const char* source, const char* target);

// Copies the tree at `source` into `target`: creates `target` (an existing folder is
// fine), copies its plain files with CopyFolderFiles, then each sub-folder the same way,
// depth first, in the order the directory search lists them. A missing `source` is passed
// over silently; one that is a plain file gives an empty `target`. A target folder that
// cannot be created is recorded once (its files then fail one by one and are recorded
// too), and so is every linked folder (reparse point) of the tree, which is neither
// copied nor descended.
void CopyFolderTree(platform::HWND statusLine, const char* source, const char* target);
