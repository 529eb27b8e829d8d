// Only the Qt window module's entry point: the display Qt needs, and its interface.
#include <cstdlib>

#include "platform/common/window_module.h"
#include "platform/qt/qt_interface.h"

namespace platform {
namespace {

bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// A display is there when DISPLAY or WAYLAND_DISPLAY is set, or QT_QPA_PLATFORM names the
// platform Qt is to use.
bool QtWindowSystemPresent(std::string& needed) {
  if (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM")) return true;
  needed = "a display for its window (DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM)";
  return false;
}

// The Qt interface, owned by the caller.
InterfaceBackend* CreateQtInterface(WindowSystemUnreachable unreachable) {
  return new QtInterface(unreachable);
}

}  // namespace
}  // namespace platform

// The entry point of window_module.h: the Qt backend's table, of this build.
extern "C" const platform::WindowModule* tolvanConfigInstallerWindowModule() {
  static const platform::WindowModule table = {platform::kWindowModuleInterface, TCI_VERSION,
                                               &platform::QtWindowSystemPresent,
                                               &platform::CreateQtInterface};
  return &table;
}
