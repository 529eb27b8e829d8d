// Existence tests by directory search. `path` is a search pattern: wildcards in it match.
// A drive root ("C:\") and a path ending in a separator are never found.
#pragma once

// 1 when the search finds an entry for `path`, file or folder; else 0.
int FileExists(const char* path);

// 1 when the first entry the search finds for `path` is a folder; else 0.
int FolderExists(const char* path);
