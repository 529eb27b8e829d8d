// Only the program's icons as the system's: the model's icons of ui.h drawn by Windows.
#pragma once

#include "platform/win32_common/windows_bridge.h"

namespace platform::win32 {

enum class IconSize { Big, Small };

// The native icon of the model's `icon` (group 133 of the program's resources) in the size
// the system gives big or small icons; loaded once and kept for the process. Null for an
// icon the program does not have.
::HICON NativeIcon(HICON icon, IconSize size);

}  // namespace platform::win32
