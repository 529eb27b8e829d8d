// What a dry run answers for the folders it does not create: the dispatch (system.cpp)
// asks here before its backend, so that the core runs as it would and nothing is written.
#pragma once

#include "platform/win32_types.h"

namespace platform::dry_run {

void SetActive(bool active);
bool Active();

// Answers _mkdir as the backend would have, without creating anything: -1 with errno
// EEXIST when an entry (or a folder already answered for) stands at `path`, ENOENT or
// ENOTDIR when the folder above is missing or is no folder; else 0, and from then on
// `path` is such a folder. Paths compare as Windows compares them: either separator,
// A to Z in any letter case, a trailing separator dropped.
int MakeFolder(const char* path);

// Whether `path` names a folder MakeFolder answered for.
bool IsMadeFolder(const char* path);

// FindFirstFileA of `pattern` when it names a folder MadeFolder answered for: the search
// that yields that one folder entry (its own name, FILE_ATTRIBUTE_DIRECTORY), which
// FindNextFileA and FindClose take through IsMadeFolderSearch. INVALID_HANDLE_VALUE when
// `pattern` names no such folder. A pattern inside one finds nothing through the
// backend, as the folder is not there; nothing in the run lists a target folder.
HANDLE FindMadeFolder(const char* pattern, WIN32_FIND_DATAA* data);
bool IsMadeFolderSearch(HANDLE search);

}  // namespace platform::dry_run
