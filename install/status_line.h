// The status line (control 1001 of the installer dialog): one window for the whole
// process, kept by the installation run and written by whoever reports progress there.
#pragma once

#include "platform/ui.h"

// Keeps `window` as the status line from now on.
void SetStatusLineWindow(platform::HWND window);

// The status line kept last; null until a run keeps one.
platform::HWND GetStatusLineWindow();
