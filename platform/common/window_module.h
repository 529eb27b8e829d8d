// What a window module (a shared library that holds a window backend, loaded at start-up)
// and the program that loads it agree on: the module's one C entry point and the table it
// returns. The module uses the program's platform layer, which the program exports for
// it, so a module works only with the build of the program it was built with; the table's
// versions say which.
#pragma once

#include <string>

#include "platform/common/interface_backend.h"
#include "platform/common/window_backend.h"

namespace platform {

// Changes whenever the table, or anything of the platform layer a module uses, changes.
constexpr unsigned kWindowModuleInterface = 2;

struct WindowModule {
  // These two come first in every version, so that any module's can be read.
  unsigned interface;          // kWindowModuleInterface of the module's build
  const char* programVersion;  // the version of the program it was built with
  // As in window_backend.h.
  bool (*windowSystemPresent)(std::string& needed);
  // The interface backend that shows the windows, owned by the caller; only once
  // windowSystemPresent is true. As CreateWindowInterface, it may call `unreachable`.
  InterfaceBackend* (*createInterface)(WindowSystemUnreachable unreachable);
};

// The name the entry point below is looked up by.
constexpr char kWindowModuleEntry[] = "tolvanConfigInstallerWindowModule";

}  // namespace platform

// The entry point: the module's table, alive as long as the module is loaded.
extern "C" const platform::WindowModule* tolvanConfigInstallerWindowModule();
