// The hooks the tests of the platform layer and of the core use to put the system backend
// in a chosen state. The product never calls them, so the core never includes this header.
#pragma once

#include <string>

#include "platform/win32_types.h"

namespace platform {

// With TRUE, replacement files are named from their creation on, as on a file system
// without unnamed files, so that this way is tested on any file system; FALSE restores the
// choice by file system. The Win32 backend names them always.
void ForceNamedReplacementFiles(BOOL force);

// Forgets what the backend has read about the system (the prefix, its drives, WIN.INI),
// so that the next call reads it anew, as after building a sandbox.
void RefreshSystemState();

// Makes GetCommandLineA report `commandLine` and GetModuleFileNameA `modulePath`, as if
// the system had started the program so, until ResetProgramStart: a test places the
// installer where it likes, which on Windows no argument of main can do.
void SetProgramStart(const std::string& commandLine, const std::string& modulePath);
// Gives the command line and the executable's path back to the system.
void ResetProgramStart();

}  // namespace platform
