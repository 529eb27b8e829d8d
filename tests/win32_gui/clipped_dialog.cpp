// Shows the dialog of clipped_dialog.rc until its OK button is clicked.
#include "platform/win32_common/windows_bridge.h"

namespace {

// Ends the dialog on OK; everything else gets the dialog manager's handling.
INT_PTR CALLBACK ClippedDialogProcedure(HWND dialog, UINT message, WPARAM command, LPARAM) {
  if (message == WM_INITDIALOG) return platform::TRUE;
  if (message == WM_COMMAND && LOWORD(command) == platform::IDOK) {
    EndDialog(dialog, platform::IDOK);
    return platform::TRUE;
  }
  return platform::FALSE;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  DialogBoxParamA(instance, platform::MAKEINTRESOURCEA(100), nullptr, ClippedDialogProcedure, 0);
  return 0;
}
