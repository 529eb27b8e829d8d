// Finding installations of the host product: the registered location in WIN.INI first,
// else a walk of every fixed drive looking for the signature of an installation folder.
#pragma once

#include "support/path.h"

// 1 when `folder` holds an entry named tolvanConfiguration.dll (file or folder) and the
// folders lib and resource, tested in that order up to the first failure; else 0. A
// folder whose signature paths would not fit in a Path is no installation folder.
int IsInstallationFolder(const char* folder);

// 1 when the Location value of section kelvo of WIN.INI, taken exactly as read, names an
// installation folder; `candidate` (when not null) then receives the path of its
// tolvanConfiguration.dll. Otherwise 0, and `candidate` is emptied.
int FindRegisteredInstallation(Path* candidate);

// The visit function of a scan: shows `folder` on the status line and, when it is an
// installation folder, counts it, keeping the path of its resource folder when it is the
// first match of the drive. 1 when `folder` is an installation folder, else 0.
int ScanVisitFolder(const char* folder);

// Walks the drive `root` ("C:", no separator), the root included, and returns the number of
// installation folders on it; when there is any, `candidate` receives the first match's
// resource folder, and is left alone otherwise.
int ScanDriveForInstallations(const char* root, Path& candidate);

// The whole lookup: the registered location when it holds an installation (1), else the
// number found on all fixed drives, in letter order, with the wait cursor shown. The
// candidate is the registered installation's tolvanConfiguration.dll, or the first
// match's resource folder on the last drive holding any, or empty. When more than one is
// found, a "Caution" box says so.
int LookUpInstallations(Path& candidate);
