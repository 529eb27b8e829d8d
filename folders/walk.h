// The recursive folder walker: calls a visit function for a folder and every real folder
// below it, depth first, children in the order the directory search returns them.
#pragma once

// A visit function receives the path of one folder.
using VisitFunction = int (*)(const char* folder);

// Visits `folder` and every folder below it, each exactly once: before its children when
// `postOrder` is 0, after them otherwise. Links and mount points (entries carrying the
// reparse-point attribute) are neither visited nor descended, so the walk stays on the
// start folder's file system and cannot loop. A child whose path, or whose search pattern
// (its path followed by "\*.*"), would not fit in a Path is passed over. A folder that
// cannot be listed is still visited. Each level has its own search, so the walk neither
// uses nor disturbs the enumerator's cursor.
// Result: in post-order, what `visit` returned for `folder`; in pre-order, where the visit
// results are ignored, the number of folders visited (`folder` included).
int WalkFolderTree(const char* folder, VisitFunction visit, int postOrder);
