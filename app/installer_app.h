// The application object: its start-up routine shows the installer dialog, and it keeps
// how that dialog ended so that the program's exit status can say what happened.
#pragma once

#include "platform/framework.h"
#include "support/process_end.h"

class InstallerApp : public platform::CWinApp {
 public:
  // Constructed with no application name.
  InstallerApp();

  // Readies the common controls and the framework, shows the installer dialog with no
  // parent as the main window, and returns FALSE so that the program ends without a
  // message loop.
  platform::BOOL InitInstance() override;

  // The exit status of an unattended run that came back from InitInstance: installed,
  // installed with copy failures, or cancelled (the installer dialog did not end with OK,
  // or has not run). The refusals and fatal errors leave the process earlier.
  ExitStatus RunOutcome() const;

 private:
  // How the installer dialog ended: IDOK once an installation ran to its end.
  platform::INT_PTR installerResult_ = platform::IDCANCEL;
};
