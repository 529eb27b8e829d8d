// The installer dialog and the application object: the system menu's About entry and the
// icons, the About box opened from the system menu, the start-up routine, Yes pressed
// again while a run is under way, and the outcome an unattended run reports.
#include "app/installer_dialog.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/installer_app.h"
#include "folders/copy_failures.h"
#include "install/destination_choice.h"
#include "platform/common/faults.h"
#include "platform/common/interface_backend.h"
#include "platform/common/testing.h"
#include "platform/common/window.h"
#include "platform/system.h"
#include "res/resource.h"
#include "tests/fixtures/program_start.h"
#include "tests/fixtures/sandbox_prefix.h"

namespace {

// What the user does, and what the test saw: a backend that plays the user through
// callbacks, accepts every other dialog with OK and answers Yes to every question.
struct Script {
  std::function<void(platform::CDialog& installer)> inInstallerDialog;
  std::function<void()> onMessage;

  std::vector<platform::UINT> dialogsRun;  // template numbers, in the order they ran
  std::vector<std::string> captions;       // of the message boxes shown
  platform::CDialog* installer = nullptr;  // the installer dialog while it runs
  // What the dialog painted, in order: "begin", "erase", "icon X,Y", "end".
  std::vector<std::string> painted;
};

// The one device context the script's paintings hand out.
platform::DeviceContext* const kPaintContext = reinterpret_cast<platform::DeviceContext*>(8);

class ScriptBackend final : public platform::InterfaceBackend {
 public:
  explicit ScriptBackend(Script& script) : script_(script) {}

  bool IsScripted() const override { return true; }

  platform::Outcome ShowMessage(const std::string&, const std::string& caption,
                                platform::UINT style) override {
    script_.captions.push_back(caption);
    if (script_.onMessage) script_.onMessage();
    const bool yesNo = (style & 0xF) == platform::MB_YESNO;
    return {yesNo ? platform::IDYES : platform::IDOK, true};
  }

  platform::HDC BeginPaint(platform::HWND) override {
    script_.painted.push_back("begin");
    return kPaintContext;
  }
  void EraseIconBackground(platform::HDC context) override {
    script_.painted.push_back(context == kPaintContext ? "erase" : "erase elsewhere");
  }
  platform::BOOL DrawIcon(platform::HDC context, int x, int y, platform::HICON icon) override {
    const bool ours = context == kPaintContext &&
                      icon == platform::LoadIconA(platform::AfxGetInstanceHandle(),
                                                  platform::MAKEINTRESOURCEA(IDR_MAINFRAME));
    script_.painted.push_back((ours ? "icon " : "other ") + std::to_string(x) + "," +
                              std::to_string(y));
    return platform::TRUE;
  }
  void EndPaint(platform::HDC context) override {
    script_.painted.push_back(context == kPaintContext ? "end" : "end elsewhere");
  }

  platform::Outcome RunModal(platform::CDialog& dialog) override {
    script_.dialogsRun.push_back(dialog.TemplateId());
    dialog.InitialiseForBackend();
    if (dialog.TemplateId() == IDD_INSTALLER_DIALOG) {
      script_.installer = &dialog;
      if (script_.inInstallerDialog) script_.inInstallerDialog(dialog);
      script_.installer = nullptr;
    } else {
      dialog.OnCommand(platform::IDOK);
    }
    if (!dialog.HasEnded()) dialog.EndDialog(platform::IDCANCEL);
    return {dialog.Result(), true};
  }

 private:
  Script& script_;
};

class InstallerDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    ForgetDestination();
    ForgetCopyFailures();
    platform::faults::Reset();
    platform::UseInterface(std::make_unique<ScriptBackend>(script_));
  }

  void TearDown() override {
    platform::UseInterface(nullptr);
    platform::faults::Reset();
    ForgetDestination();
    ForgetCopyFailures();
  }

  Script script_;
};

platform::HICON ApplicationIcon() {
  return platform::LoadIconA(platform::AfxGetInstanceHandle(),
                             platform::MAKEINTRESOURCEA(IDR_MAINFRAME));
}

TEST_F(InstallerDialogTest, InitialisationAddsTheAboutEntryAndSetsBothIcons) {
  std::vector<platform::MenuItem> menu;
  platform::HICON bigIcon = nullptr;
  platform::HICON smallIcon = nullptr;
  script_.inInstallerDialog = [&](platform::CDialog& dialog) {
    menu = dialog.GetSafeHwnd()->systemMenu.items;
    bigIcon = dialog.GetSafeHwnd()->bigIcon;
    smallIcon = dialog.GetSafeHwnd()->smallIcon;
  };
  InstallerDialog dialog;

  EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);

  ASSERT_EQ(menu.size(), 2u);
  EXPECT_EQ(menu[0].flags & platform::MF_SEPARATOR, platform::MF_SEPARATOR);
  EXPECT_EQ(menu[1].flags, platform::MF_STRING);
  EXPECT_EQ(menu[1].id, static_cast<platform::UINT_PTR>(IDM_ABOUTBOX));
  EXPECT_EQ(menu[1].text, "&About tolvanConfigInstaller...");
  ASSERT_NE(ApplicationIcon(), nullptr);
  EXPECT_EQ(bigIcon, ApplicationIcon());
  EXPECT_EQ(smallIcon, ApplicationIcon());
  EXPECT_EQ(script_.dialogsRun, std::vector<platform::UINT>{IDD_INSTALLER_DIALOG});
}

struct SystemCommandCase {
  const char* name;
  platform::UINT command;
  bool opensAbout;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const SystemCommandCase& testCase, std::ostream* out) { *out << testCase.name; }

const SystemCommandCase kSystemCommands[] = {
    {"about", 0x0010, true},
    {"about with the low bits set", 0x0013, true},
    {"minimise", 0xF020, false},
    {"close", 0xF060, false},
    {"about in the high bits", 0x0110, false},
};

class SystemCommand : public InstallerDialogTest,
                      public testing::WithParamInterface<SystemCommandCase> {};

TEST_P(SystemCommand, OpensTheAboutBoxOnlyForItsEntryAndNeverInstalls) {
  const SystemCommandCase& c = GetParam();
  bool endedByCommand = true;
  script_.inInstallerDialog = [&](platform::CDialog& dialog) {
    dialog.OnSysCommand(c.command, 0);
    dialog.OnSysCommand(c.command, 0);
    endedByCommand = dialog.HasEnded();
  };
  InstallerDialog dialog;

  dialog.DoModal();

  std::vector<platform::UINT> expected = {IDD_INSTALLER_DIALOG};
  if (c.opensAbout) expected.insert(expected.end(), {IDD_ABOUTBOX, IDD_ABOUTBOX});
  EXPECT_EQ(script_.dialogsRun, expected);
  EXPECT_FALSE(endedByCommand);
  EXPECT_TRUE(script_.captions.empty());
}

INSTANTIATE_TEST_SUITE_P(Commands, SystemCommand, testing::ValuesIn(kSystemCommands),
                         [](const auto& testCase) {
                           std::string name = testCase.param.name;
                           for (char& c : name) {
                             if (c == ' ') c = '_';
                           }
                           return name;
                         });

struct PaintCase {
  const char* name;
  bool iconic;
  platform::LONG width;
  platform::LONG height;
  std::vector<std::string> painted;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const PaintCase& testCase, std::ostream* out) { *out << testCase.name; }

// The icon is 32 by 32; (client - 32 + 1) / 2, in integer division.
const PaintCase kPaintCases[] = {
    {"not minimised", false, 160, 48, {}},
    {"minimised, even size", true, 160, 48, {"begin", "erase", "icon 64,8", "end"}},
    {"minimised, odd size", true, 37, 33, {"begin", "erase", "icon 3,1", "end"}},
    {"minimised to the icon's size", true, 32, 32, {"begin", "erase", "icon 0,0", "end"}},
    {"minimised below the icon's size", true, 0, 20, {"begin", "erase", "icon -15,-5", "end"}},
};

class Painting : public InstallerDialogTest, public testing::WithParamInterface<PaintCase> {};

TEST_P(Painting, DrawsTheIconCentredOnlyWhenMinimised) {
  const PaintCase& c = GetParam();
  script_.inInstallerDialog = [&](platform::CDialog& dialog) {
    dialog.GetSafeHwnd()->iconic = c.iconic;
    dialog.GetSafeHwnd()->width = c.width;
    dialog.GetSafeHwnd()->height = c.height;
    dialog.OnPaint();
  };
  InstallerDialog dialog;

  dialog.DoModal();

  EXPECT_EQ(script_.painted, c.painted);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Painting, testing::ValuesIn(kPaintCases), [](const auto& testCase) {
  std::string name = testCase.param.name;
  for (char& c : name) {
    if (c == ' ' || c == ',' || c == '\'') c = '_';
  }
  return name;
});

TEST_F(InstallerDialogTest, StartUpShowsTheDialogAsMainWindowAndEndsWithoutALoop) {
  InstallerApp application;
  const platform::CDialog* shown = nullptr;
  const platform::CWnd* mainWindow = nullptr;
  platform::HWND owner = reinterpret_cast<platform::HWND>(1);
  script_.inInstallerDialog = [&](platform::CDialog& dialog) {
    shown = &dialog;
    mainWindow = platform::AfxGetApp()->m_pMainWnd;
    owner = dialog.GetSafeHwnd()->owner;
    dialog.OnCommand(platform::IDCANCEL);
  };

  EXPECT_EQ(application.InitInstance(), platform::FALSE);

  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(mainWindow, shown);
  EXPECT_EQ(owner, nullptr);
  EXPECT_EQ(application.m_pMainWnd, nullptr);
  EXPECT_EQ(application.RunOutcome(), ExitStatus::Cancelled);
}

// A sandbox whose media folder E:\setup holds rp with one file, the installer started
// from there, and no installation of the host product anywhere: the run proposes C:\kelvo
// and asks whether to go on without the signature file.
class InstallerRun : public InstallerDialogTest {
 protected:
  void SetUp() override {
    sandbox_.AddDrive('E', "cdrom");
    platform::RefreshSystemState();
    sandbox_.WriteFile("E:\\setup\\rp\\r.txt", "r");
    fixtures::StartProgramFrom("E:\\setup\\tolvanConfigInstaller.exe");
    InstallerDialogTest::SetUp();
  }

  void TearDown() override {
    InstallerDialogTest::TearDown();
    platform::ResetProgramStart();
  }

  fixtures::SandboxPrefix sandbox_;
};

TEST_F(InstallerRun, YesPressedAgainDuringTheRunStartsNoSecondRun) {
  InstallerApp application;
  std::vector<bool> endedAfterSecondPress;
  int presses = 0;
  script_.inInstallerDialog = [](platform::CDialog& dialog) { dialog.OnCommand(platform::IDOK); };
  // Yes again in the warning and in the final box; only twice, so that a missing guard
  // shows as extra boxes rather than as a run nested without end.
  script_.onMessage = [&] {
    ASSERT_NE(script_.installer, nullptr);
    if (++presses > 2) return;
    script_.installer->OnCommand(platform::IDOK);
    endedAfterSecondPress.push_back(script_.installer->HasEnded());
  };

  application.InitInstance();

  EXPECT_EQ(script_.dialogsRun,
            (std::vector<platform::UINT>{IDD_INSTALLER_DIALOG, IDD_DESTINATION}));
  EXPECT_EQ(script_.captions, (std::vector<std::string>{"Warning", "Congratulations"}));
  EXPECT_EQ(endedAfterSecondPress, (std::vector<bool>{false, false}));
  EXPECT_EQ(fixtures::ReadWhole(sandbox_.Native("C:\\kelvo\\rp\\r.txt")), "r");
  EXPECT_EQ(application.RunOutcome(), ExitStatus::Installed);
}

TEST_F(InstallerRun, AnInstallationWithFailedCopiesReportsThem) {
  InstallerApp application;
  script_.inInstallerDialog = [](platform::CDialog& dialog) { dialog.OnCommand(platform::IDOK); };
  platform::faults::Arm(platform::faults::Operation::Write, 1, ENOSPC, true);

  application.InitInstance();

  EXPECT_EQ(script_.captions, (std::vector<std::string>{"Warning", "Warning"}));
  EXPECT_EQ(application.RunOutcome(), ExitStatus::InstalledWithCopyFailures);
}

}  // namespace
