// Only the making of Qt's application object: its platform plugin started, with Qt's
// messages of the start held back, and what is said when no platform can start.
#pragma once

#include "platform/common/window_backend.h"

namespace platform::qt {

// Makes Qt's application object unless there is one already; it then lives as long as the
// process. Qt's messages while its platform starts are held back and passed on once it
// has started. When none of the platforms Qt tries can start, `unreachable` (if given) is
// called with what was tried instead of Qt's abort, and Qt's held messages are dropped
// unless QT_DEBUG_PLUGINS asks for them.
void MakeApplication(WindowSystemUnreachable unreachable);

}  // namespace platform::qt
