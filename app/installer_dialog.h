// The installer dialog (template 102): the question, Yes and Cancel, the prompt and status
// lines, the About entry of the system menu and the icon drawn when minimised.
#pragma once

#include "platform/framework.h"

class InstallerDialog : public platform::CDialog {
 public:
  // Loads the application icon (133).
  explicit InstallerDialog(platform::CWnd* parent = nullptr);

  // The framework's initialisation, then the About entry below a separator at the end of
  // the system menu (when there is a menu and string 101 is not empty), then the icon as
  // the big and the small icon. Returns TRUE: the framework sets the focus.
  platform::BOOL OnInitDialog() override;
  // The About entry (command 16, the low four bits ignored) opens the About box; any
  // other command gets the default processing.
  void OnSysCommand(platform::UINT id, platform::LPARAM parameter) override;
  // When minimised, draws the icon centred in the client area; else the default painting.
  void OnPaint() override;
  // The icon shown while the minimised window is dragged.
  platform::HCURSOR OnQueryDragIcon() override;
  // Button 1 (Yes) goes to OnYes; every other id to the framework.
  platform::BOOL OnCommand(platform::UINT id) override;

  // Runs the installation on the status line (1001) and prompt line (1000), then closes
  // the dialog with OK. A press while a run is under way (a message box of the run lets
  // the dialog's buttons work) is ignored, so that a second run never starts inside the
  // first.
  void OnYes();

 private:
  platform::HICON m_hIcon;
  bool installationRunning_ = false;
};
