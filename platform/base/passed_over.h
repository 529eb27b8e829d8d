// What the directory search passed over: each backend's search reports here, the dispatch
// starts the list afresh for each search call, and the core reads it (system.h,
// PassedOverByLastSearch).
#pragma once

#include <string>

#include "platform/base/path_rules.h"
#include "platform/win32_types.h"

namespace platform {

// Called by a backend's directory search for each entry it passes over, `path` naming it
// for a person: says so on stderr, once for each path, and adds it to what the search
// call passed over (PassedOverByLastSearch).
void ReportPassedOver(const std::string& path, const char* name, DWORD attributes,
                      PassedOverReason reason);

// Empties the list: called by FindFirstFileA and FindNextFileA before they search.
void ForgetPassedOver();

}  // namespace platform
