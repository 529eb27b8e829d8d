// Only the system's cursors for the model's, and the wait cursor kept while it is wanted.
#include "platform/win32_dialogs/win32_cursor.h"

#include "platform/common/window.h"
#include "platform/win32_common/windows_bridge.h"

namespace platform::win32 {
namespace {

bool waitCursorWanted = false;

::HCURSOR NativeCursor(CursorShape shape) {
  return ::LoadCursorA(nullptr, shape == CursorShape::Wait ? IDC_WAIT : IDC_ARROW);
}

}  // namespace

void ShowProgramCursor(HCURSOR cursor) {
  waitCursorWanted = cursor != nullptr && cursor->shape == CursorShape::Wait;
  ::SetCursor(cursor == nullptr ? nullptr : NativeCursor(cursor->shape));
}

bool KeepProgramCursor() {
  if (!waitCursorWanted) return false;
  ::SetCursor(NativeCursor(CursorShape::Wait));
  return true;
}

}  // namespace platform::win32
