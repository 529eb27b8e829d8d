// What the window backend of the build gives the program's entry: whether its window
// system can be reached, and the interface backend that shows the windows there. The
// Windows build implements it in its window backend (win32_dialogs/); the Linux build in
// the loader of its window module (qt/qt_module_loader.cpp), which holds the Qt
// backend. So the entry names no toolkit and no variable of one.
#pragma once

#include <memory>
#include <string>

#include "platform/common/interface_backend.h"

namespace platform {

// True when the windows can be shown. Otherwise FALSE, with `needed` saying what they need
// (to follow "needs"), such as a display and the variables that name one, or the window
// module and the libraries it needs.
bool WindowSystemPresent(std::string& needed);

// Lets what the program prints (--help, --version, a bad command line) reach the console it
// was started from where it has none of its own, as a Windows program of the GUI subsystem
// has not; a stream that already leads somewhere (a terminal, a file, a pipe) is kept.
void UseStartingConsole();

// Ends the program when the window system turns out to be unreachable only as the
// interface starts (a display named that does not answer); `problem` says what was tried,
// to follow "tolvanConfigInstaller: ". It does not return.
using WindowSystemUnreachable = void (*)(const std::string& problem);

// The interface backend that shows the windows; only once WindowSystemPresent is true.
// Where its window system cannot start after all, it calls `unreachable`.
std::unique_ptr<InterfaceBackend> CreateWindowInterface(WindowSystemUnreachable unreachable);

}  // namespace platform
