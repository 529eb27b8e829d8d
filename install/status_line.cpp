#include "install/status_line.h"

namespace {

platform::HWND statusLineWindow = nullptr;

}  // namespace

void SetStatusLineWindow(platform::HWND window) { statusLineWindow = window; }

platform::HWND GetStatusLineWindow() { return statusLineWindow; }
