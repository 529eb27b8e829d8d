#include "app/installer_app.h"

#include "app/installer_dialog.h"
#include "folders/copy_failures.h"
#include "platform/system.h"

InstallerApp::InstallerApp() : platform::CWinApp(nullptr) {}

platform::BOOL InstallerApp::InitInstance() {
  platform::InitCommonControls();
  platform::CWinApp::InitInstance();
  platform::AfxEnableControlContainer();

  InstallerDialog dialog(nullptr);
  m_pMainWnd = &dialog;
  // Kept for the exit status only; the start-up routine does not act on it.
  installerResult_ = dialog.DoModal();
  m_pMainWnd = nullptr;
  return platform::FALSE;
}

ExitStatus InstallerApp::RunOutcome() const {
  if (installerResult_ != platform::IDOK) return ExitStatus::Cancelled;
  // A dry run ends as the run would before its copy: what the copy would fail is listed.
  if (CopyFailureCount() == 0 || platform::IsDryRun()) return ExitStatus::Installed;
  return ExitStatus::InstalledWithCopyFailures;
}
