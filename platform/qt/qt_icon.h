// Only the program's icons as the Qt backend shows them.
#pragma once

#include <QIcon>

#include "platform/ui.h"

namespace platform::qt {

// The application icon (group 133) with every image of its .ico file; read once.
const QIcon& ApplicationIcon();

// What `icon` shows: the application icon for icon 133, nothing for null.
QIcon IconFor(HICON icon);

}  // namespace platform::qt
