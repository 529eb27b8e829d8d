// The status line of the installer dialog on Qt's offscreen platform as a scan sets it for
// every folder: the first new text shows at once, and however many follow before the
// window repaints, the one it paints is the latest, in the dialog's own loop too.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>
#include <string>

#include "platform/framework.h"
#include "platform/qt/qt_interface.h"
#include "platform/qt/qt_static_text.h"
#include "platform/ui.h"
#include "res/resource.h"
#include "tests/gui/user_script.h"

namespace {

std::string Shown(gui::TemplateDialog& dialog) {
  return dynamic_cast<platform::qt::StaticText*>(dialog.Control(IDC_STATUS_LINE))
      ->text()
      .toStdString();
}

TEST(StatusLine, ShowsItsFirstNewTextAtOnceAndTheLatestWhenEventsAreLetThrough) {
  platform::UseInterface(std::make_unique<platform::QtInterface>());
  platform::CDialog installer(IDD_INSTALLER_DIALOG);
  gui::UserScript user;
  user.ThenInDialog(IDD_INSTALLER_DIALOG, [&installer](gui::TemplateDialog& shown) {
    const platform::HWND status = platform::GetDlgItem(installer.GetSafeHwnd(), IDC_STATUS_LINE);
    platform::SetWindowTextA(status, "Searching for previous installation:\nD:\\a");
    EXPECT_EQ(Shown(shown), "Searching for previous installation:\nD:\\a");
    platform::SetWindowTextA(status, "Searching for previous installation:\nD:\\a\\b");
    platform::SetWindowTextA(status, "Searching for previous installation:\nD:\\a\\c");
    QCoreApplication::processEvents();
    EXPECT_EQ(Shown(shown), "Searching for previous installation:\nD:\\a\\c");
    installer.EndDialog(platform::IDCANCEL);
  });
  user.Play();
  installer.DoModal();
  EXPECT_TRUE(user.Finished());
  platform::UseInterface(nullptr);
}

}  // namespace
