// What the window backend of the build gives the program's entry: whether its window
// system can be reached, and the interface backend that shows the windows there. Each
// window backend implements it once (qt/qt_window_backend.cpp), so that the entry names
// no toolkit and no variable of one.
#pragma once

#include <memory>
#include <string>

#include "platform/common/interface_backend.h"

namespace platform {

// True when the windows can be shown. Otherwise FALSE, with `needed` saying what they need
// (to follow "needs"), such as a display and the variables that name one.
bool WindowSystemPresent(std::string& needed);

// Lets what the program prints (--help, --version, a bad command line) reach the console it
// was started from where it has none of its own, as a Windows program of the GUI subsystem
// has not; a stream that already leads somewhere (a terminal, a file, a pipe) is kept.
void UseStartingConsole();

// The interface backend that shows the windows; only once WindowSystemPresent is true.
std::unique_ptr<InterfaceBackend> CreateWindowInterface();

}  // namespace platform
