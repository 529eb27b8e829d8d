// A window module of another version of the program that speaks this build's interface,
// so that only the version it was built with tells it from ours. Were it loaded, it would
// say so for its window.
#include <string>

#include "platform/common/window_module.h"

namespace {

bool WindowSystemPresent(std::string& needed) {
  needed = "the program of version 0.9 that this module was built with";
  return false;
}

}  // namespace

extern "C" const platform::WindowModule* tolvanConfigInstallerWindowModule() {
  static const platform::WindowModule table = {platform::kWindowModuleInterface, "0.9",
                                               WindowSystemPresent, nullptr};
  return &table;
}
