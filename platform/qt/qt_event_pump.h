// Only the Qt backend's pump, which keeps the windows answering while the installation
// run holds the one thread.
#pragma once

#include <functional>

namespace platform::qt {

// Processes the pending events other than user input (painting, the window manager's
// requests, timers), so that the windows repaint and answer while the run works; no click
// or key reaches a window, as none does on Windows while the run blocks the dialog's
// messages. Does so at most once every 50 ms, and not within itself; each time, first
// calls the function given to SetBeforePump.
void PumpEvents();

// What PumpEvents does before it lets the events through: the interface shows there the
// texts that changed since, so that they are shown as often as the windows repaint. Null
// for nothing.
void SetBeforePump(std::function<void()> beforePump);
// Calls that function once the event loop runs next, so that what it shows does not wait
// for a pump that may not come, as in a dialog's own loop.
void RunBeforePumpSoon();

// True while PumpEvents processes events.
bool Pumping();

}  // namespace platform::qt
