// Only the Qt backend's answer to window_backend.h: the display Qt needs, the streams, and its
// interface.
#include <cstdlib>

#include "platform/common/window_backend.h"
#include "platform/qt/qt_interface.h"

namespace platform {
namespace {

bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

}  // namespace

// A display is there when DISPLAY or WAYLAND_DISPLAY is set, or QT_QPA_PLATFORM names the
// platform Qt is to use.
bool WindowSystemPresent(std::string& needed) {
  if (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM")) return true;
  needed = "a display for its window (DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM)";
  return false;
}

// A Linux program's streams are those of the terminal or the redirection it was given.
void UseStartingConsole() {}

std::unique_ptr<InterfaceBackend> CreateWindowInterface() {
  return std::make_unique<QtInterface>();
}

}  // namespace platform
