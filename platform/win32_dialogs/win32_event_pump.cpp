// Only the time-bounded dispatching of messages for the Win32 backend.
#include "platform/win32_dialogs/win32_event_pump.h"

#include "platform/win32_common/windows_bridge.h"

namespace platform::win32 {
namespace {

// Often enough for the status line to follow the work, rarely enough to cost it nothing.
constexpr DWORD kPumpIntervalMs = 50;

DWORD lastPump = 0;
bool pumped = false;
bool pumping = false;

// A key or mouse message, the client area's or the frame's: input of the user's.
bool IsUserInput(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

}  // namespace

void PumpMessages() {
  const DWORD now = ::GetTickCount();
  if (pumping || (pumped && now - lastPump < kPumpIntervalMs)) return;
  pumping = true;
  MSG message;
  while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Left for the loop that asked to quit.
      ::PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    if (IsUserInput(message.message)) continue;
    ::DispatchMessageA(&message);
  }
  pumping = false;
  pumped = true;
  lastPump = ::GetTickCount();
}

bool Pumping() { return pumping; }

}  // namespace platform::win32
