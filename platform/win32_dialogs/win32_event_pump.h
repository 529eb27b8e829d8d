// Only the messages the windows are given while the run holds the one thread.
#pragma once

namespace platform::win32 {

// Dispatches the messages waiting for the program's windows, at a bounded rate, so that
// they paint and answer during a long scan or copy. The user's keyboard and mouse input
// is discarded: the run under way owns the windows until it returns. Does nothing when
// called from inside itself.
void PumpMessages();

// True while PumpMessages dispatches: what arrives then was made mid-run.
bool Pumping();

}  // namespace platform::win32
