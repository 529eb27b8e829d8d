// POSIX backend: the table that binds each system operation to its posix* function.
#include "platform/posix_system.h"

#include "platform/system_backend.h"

namespace platform {

// Builds one table that maps each system operation to its posix* function and returns the same
// table on every call. The lambda runs only on the first call, when the static is initialised, and
// C++ makes concurrent first callers wait for it.
const SystemBackend& BuildSystemBackend() {
  static const SystemBackend backend = [] {
    // The braces value-initialise the table, so a member added without an assignment here is not
    // left indeterminate.
    SystemBackend table{};
    table.initialiseCommandLine = posixInitialiseCommandLine;
    table.getCommandLine = posixGetCommandLine;
    table.getModuleFileName = posixGetModuleFileName;
    table.getCurrentProcessId = posixGetCurrentProcessId;
    table.getVersion = posixGetVersion;
    table.wideCharToMultiByte = posixWideCharToMultiByte;
    table.multiByteToWideChar = posixMultiByteToWideChar;
    table.systemTextToUtf8 = posixSystemTextToUtf8;
    table.utf8ToSystemText = posixUtf8ToSystemText;
    table.globalAlloc = posixGlobalAlloc;
    table.globalSize = posixGlobalSize;
    table.globalFree = posixGlobalFree;
    table.getLastError = posixGetLastError;
    table.setLastError = posixSetLastError;
    return table;
  }();
  return backend;
}

}  // namespace platform
