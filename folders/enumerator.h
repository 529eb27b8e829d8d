// The directory enumerator: one cursor for the whole process, handing out one entry name
// per call. An enumeration must be drained (run until the empty name) before another
// starts, so enumerations cannot be nested.
#pragma once

#include <vector>

#include "platform/system.h"

// Modes of NextEntry; only the lowest bit counts: set for folders only, clear for
// everything that is not a folder.
constexpr int kEnumerateFolders = 1;
constexpr int kEnumerateFiles = 4;

// The next entry of the open enumeration that suits `mode`, or the empty text when the
// enumeration is finished (which closes it). `pattern` is read only when no enumeration is
// open: it then starts a new one. The result is the shared name buffer, valid until the
// next call.
const char* NextEntry(const char* pattern, int mode);

// NextEntry with the files-only mode: entries that are not folders.
const char* NextFileName(const char* pattern);

// NextEntry with the folders-only mode: folders, "." and ".." included.
const char* NextFolderName(const char* pattern);

// What the open or the last enumeration passed over, whatever its mode, as no Windows path
// can name it; kept until the next enumeration starts.
const std::vector<platform::PassedOverEntry>& EnumerationPassedOver();
