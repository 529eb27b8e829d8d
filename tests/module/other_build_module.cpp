// A window module of another build of the program: its entry point gives a table of
// another interface.
#include "platform/common/window_module.h"

extern "C" const platform::WindowModule* tolvanConfigInstallerWindowModule() {
  static const platform::WindowModule table = {platform::kWindowModuleInterface + 1, "0.9", nullptr,
                                               nullptr};
  return &table;
}
