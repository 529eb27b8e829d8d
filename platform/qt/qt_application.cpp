// Only the making of Qt's application object: its platform plugin started, with Qt's
// messages of the start held back, and what is said when no platform can start.
#include "platform/qt/qt_application.h"

#include <QApplication>
#include <QCoreApplication>
#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace platform::qt {
namespace {

// A message of Qt's, kept with what its context points to (texts Qt never frees).
struct HeldMessage {
  QtMsgType type;
  const char* file;
  int line;
  const char* function;
  const char* category;
  QString text;
};

WindowSystemUnreachable onUnreachable = nullptr;
QtMessageHandler passOn = nullptr;
// Qt's threads of the start (xcb's event reader) may say something too.
std::mutex heldLock;
std::vector<HeldMessage> held;

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The platforms Qt tries, in its order: those QT_QPA_PLATFORM names; or else Wayland
// where a Wayland display or session is named, then X11 where DISPLAY is set, or X11
// (Qt's default on Linux) where neither is.
std::vector<std::string> PlatformsTried() {
  std::vector<std::string> platforms;
  const std::string named = Variable("QT_QPA_PLATFORM");
  if (!named.empty()) {
    for (std::size_t at = 0; at <= named.size();) {
      const std::size_t end = std::min(named.find(';', at), named.size());
      if (end > at) platforms.push_back(named.substr(at, end - at));
      at = end + 1;
    }
    if (platforms.empty()) platforms.push_back(named);
    return platforms;
  }
  if (std::getenv("WAYLAND_DISPLAY") != nullptr || Variable("XDG_SESSION_TYPE") == "wayland") {
    platforms.emplace_back("wayland");
  }
  if (std::getenv("DISPLAY") != nullptr || platforms.empty()) platforms.emplace_back("xcb");
  return platforms;
}

// The display a platform of Qt's opens, named as the user names it: by the variable that
// names it, or else by the platform's name.
std::string DisplayOf(const std::string& platform) {
  const std::string base = platform.substr(0, platform.find(':'));
  if (base == "xcb") {
    const std::string display = Variable("DISPLAY");
    return display.empty() ? "an X display (DISPLAY is not set)"
                           : "the X display " + display + " (DISPLAY)";
  }
  if (base.rfind("wayland", 0) == 0) {
    const std::string display = Variable("WAYLAND_DISPLAY");
    return display.empty() ? "the Wayland display wayland-0 (WAYLAND_DISPLAY is not set)"
                           : "the Wayland display " + display + " (WAYLAND_DISPLAY)";
  }
  return "the Qt platform " + platform + " (QT_QPA_PLATFORM)";
}

std::string WhatWasTried() {
  std::string tried;
  for (const std::string& platform : PlatformsTried()) {
    tried += (tried.empty() ? "" : " nor on ") + DisplayOf(platform);
  }
  return "cannot open its window on " + tried;
}

void PassOnHeld() {
  const std::lock_guard<std::mutex> lock(heldLock);
  for (const HeldMessage& message : held) {
    passOn(message.type,
           QMessageLogContext(message.file, message.line, message.function, message.category),
           message.text);
  }
  held.clear();
}

// Qt's message handler while its platform starts. Qt ends the process after a fatal
// message; when no platform could start, the program ends it first, its own way.
void HoldDuringStart(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    const std::lock_guard<std::mutex> lock(heldLock);
    held.push_back({type, context.file, context.line, context.function, context.category, text});
    return;
  }
  if (onUnreachable != nullptr) {
    // Qt's own way to say why a platform would not start.
    if (std::atoi(Variable("QT_DEBUG_PLUGINS").c_str()) > 0) PassOnHeld();
    onUnreachable(WhatWasTried());
  }
  PassOnHeld();
  passOn(type, context, text);
}

}  // namespace

void MakeApplication(WindowSystemUnreachable unreachable) {
  if (QCoreApplication::instance() != nullptr) return;
  static int argc = 1;
  static char name[] = "tolvanConfigInstaller";
  static char* argv[] = {name, nullptr};
  onUnreachable = unreachable;
  passOn = qInstallMessageHandler(&HoldDuringStart);
  // Never destroyed: the process may end from inside a dialog, with Qt's widgets still
  // alive on the stack.
  new QApplication(argc, argv);
  qInstallMessageHandler(passOn);
  PassOnHeld();
}

}  // namespace platform::qt
