// The dialog framework: the application object, the owner of a modal dialog, a dialog
// run again after it ended, the handlers buttons reach, and the dialog's transcript line.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/common/interface_backend.h"
#include "platform/common/window.h"
#include "platform/framework.h"
#include "platform/system.h"
#include "platform/ui.h"
#include "res/resource.h"
#include "tests/platform/ui_test_support.h"

namespace {

using platform::CDialog;
using platform::HWND;
using ui_testing::InterfaceInUse;
using ui_testing::TranscriptLog;

// A backend that lets each test act inside a dialog's run: `during` gets the dialog by
// its template number after it was initialised. A dialog the test leaves open is
// cancelled. It records what the framework tells it.
class ProbeBackend : public platform::InterfaceBackend {
 public:
  bool IsScripted() const override { return true; }

  platform::Outcome ShowMessage(const std::string&, const std::string&, platform::UINT) override {
    return {platform::IDOK, true};
  }

  // Runs the dialog without an event loop: initialise, let the test act, then make sure the dialog
  // has ended. Because the action runs inside this call, it can start another modal dialog, which
  // comes back here nested.
  platform::Outcome RunModal(CDialog& dialog) override {
    // Noted before initialisation, to show whether a second run still carries the end of the
    // first.
    initialisedEnded.push_back(dialog.HasEnded());
    dialog.InitialiseForBackend();
    // Uses find, because operator[] would add an empty function for an unknown template, and
    // calling that throws.
    if (const auto act = during.find(dialog.TemplateId()); act != during.end()) {
      act->second(dialog);
    }
    // Keeps the result of a dialog that the action already ended.
    if (!dialog.HasEnded()) dialog.EndDialog(platform::IDCANCEL);
    return {dialog.Result(), answered};
  }

  // Stores the state as it is at the call, so the list shows the order in which windows were
  // disabled and enabled.
  void WindowEnabledChanged(HWND window) override {
    enabledChanges.emplace_back(window, window->enabled);
  }

  void DialogEnded(CDialog& dialog) override { ended.push_back(dialog.TemplateId()); }

  std::map<platform::UINT, std::function<void(CDialog&)>> during;
  // Set to false, it reports a run that ended without an answer, which the transcript names
  // "none".
  bool answered = true;
  std::vector<bool> initialisedEnded;
  std::vector<std::pair<HWND, bool>> enabledChanges;
  std::vector<platform::UINT> ended;
};

// Installs a new ProbeBackend for each test and takes it out again afterwards, so neither actions
// nor records pass from one test to the next.
class UiFramework : public testing::Test {
 protected:
  UiFramework() {
    auto backend = std::make_unique<ProbeBackend>();
    // Taken before the move, which leaves `backend` empty. The pointer is for use only while the
    // backend is installed, that is, until the destructor.
    probe_ = backend.get();
    platform::UseInterface(std::move(backend));
  }
  ~UiFramework() override { platform::UseInterface(nullptr); }

  ProbeBackend& Probe() { return *probe_; }

 private:
  ProbeBackend* probe_;
};

class TestApplication : public platform::CWinApp {
 public:
  // As in MFC, returning FALSE means there is no message loop to run.
  platform::BOOL InitInstance() override {
    ++started;
    return platform::FALSE;
  }
  int started = 0;
};

// The destination dialog runs inside the installer's action, so its own action sees the state in
// the middle of the installer's run. It is given no parent, and its owner comes from the
// application's m_pMainWnd.
TEST_F(UiFramework, TheMainWindowIsDisabledWhileADialogWithoutParentRuns) {
  TestApplication application;
  CDialog installer(IDD_INSTALLER_DIALOG);
  application.m_pMainWnd = &installer;
  CDialog destination(IDD_DESTINATION);

  HWND installerWindow = nullptr;
  // Starts as true, so that false at the end proves the destination's action ran and saw the
  // window disabled.
  bool installerEnabledDuringDestination = true;
  HWND destinationOwner = nullptr;
  Probe().during[IDD_INSTALLER_DIALOG] = [&](CDialog& dialog) {
    installerWindow = dialog.GetSafeHwnd();
    // The main window is no dialog's owner when it runs itself.
    EXPECT_EQ(platform::GetParent(installerWindow), nullptr);
    EXPECT_EQ(destination.DoModal(), platform::IDOK);
    EXPECT_TRUE(platform::IsWindowEnabled(installerWindow));
    dialog.EndDialog(platform::IDOK);
  };
  Probe().during[IDD_DESTINATION] = [&](CDialog& dialog) {
    destinationOwner = platform::GetParent(dialog.GetSafeHwnd());
    installerEnabledDuringDestination = platform::IsWindowEnabled(installerWindow);
    dialog.OnCommand(platform::IDOK);
  };

  EXPECT_EQ(installer.DoModal(), platform::IDOK);
  EXPECT_EQ(destinationOwner, installerWindow);
  EXPECT_FALSE(installerEnabledDuringDestination);
  // Two changes in all: the installer is disabled for the nested dialog and enabled after it. The
  // installer's own run changes no window.
  EXPECT_EQ(Probe().enabledChanges, (std::vector<std::pair<HWND, bool>>{{installerWindow, false},
                                                                        {installerWindow, true}}));
  // The dialog objects outlive their windows, and the handle is cleared when a run ends.
  EXPECT_EQ(installer.GetSafeHwnd(), nullptr);
  EXPECT_EQ(destination.GetSafeHwnd(), nullptr);
}

// DoModal enables again only an owner that it disabled itself. Enabling it regardless would undo a
// state that was set before the dialog ran.
TEST_F(UiFramework, AnOwnerThatWasDisabledAlreadyStaysDisabled) {
  TestApplication application;
  platform::CWnd mainWindow;
  const std::unique_ptr<platform::Window> window = platform::CreateDialogWindow(nullptr, nullptr);
  mainWindow.m_hWnd = window.get();
  application.m_pMainWnd = &mainWindow;
  platform::EnableWindow(window.get(), platform::FALSE);
  // Drops what the test's own EnableWindow caused, leaving the list to DoModal.
  Probe().enabledChanges.clear();

  EXPECT_EQ(CDialog(IDD_ABOUTBOX).DoModal(), platform::IDCANCEL);
  EXPECT_FALSE(platform::IsWindowEnabled(window.get()));
  EXPECT_TRUE(Probe().enabledChanges.empty());
}

// Both candidates for owner exist here, so the test shows which one wins: the parent is disabled
// during the run, and the main window stays enabled.
TEST_F(UiFramework, AParentGivenIsTheOwnerInsteadOfTheMainWindow) {
  TestApplication application;
  platform::CWnd mainWindow;
  platform::CWnd parent;
  const std::unique_ptr<platform::Window> mainHandle =
      platform::CreateDialogWindow(nullptr, nullptr);
  const std::unique_ptr<platform::Window> parentHandle =
      platform::CreateDialogWindow(nullptr, nullptr);
  mainWindow.m_hWnd = mainHandle.get();
  parent.m_hWnd = parentHandle.get();
  application.m_pMainWnd = &mainWindow;

  CDialog about(IDD_ABOUTBOX, &parent);
  Probe().during[IDD_ABOUTBOX] = [&](CDialog& dialog) {
    EXPECT_EQ(platform::GetParent(dialog.GetSafeHwnd()), parentHandle.get());
    EXPECT_FALSE(platform::IsWindowEnabled(parentHandle.get()));
    EXPECT_TRUE(platform::IsWindowEnabled(mainHandle.get()));
  };
  about.DoModal();
  EXPECT_TRUE(platform::IsWindowEnabled(parentHandle.get()));
}

// The first run is accepted and the second left open for the backend to cancel. The different
// results show that the second run does not repeat the first one's.
TEST_F(UiFramework, ADialogRunsAgainAfterItEnded) {
  CDialog destination(IDD_DESTINATION);
  std::vector<HWND> windows;
  Probe().during[IDD_DESTINATION] = [&](CDialog& dialog) {
    windows.push_back(dialog.GetSafeHwnd());
    if (windows.size() == 1) dialog.OnCommand(platform::IDOK);
  };
  EXPECT_EQ(destination.DoModal(), platform::IDOK);
  EXPECT_EQ(destination.DoModal(), platform::IDCANCEL);
  EXPECT_EQ(Probe().initialisedEnded, (std::vector<bool>{false, false}));
  ASSERT_EQ(windows.size(), 2u);
  // The two handles are not compared with each other, since a new window may get the address of
  // the freed one.
  EXPECT_NE(windows[0], nullptr);
  EXPECT_NE(windows[1], nullptr);
  EXPECT_EQ(Probe().ended, (std::vector<platform::UINT>{IDD_DESTINATION, IDD_DESTINATION}));
}

// Counts the handlers the buttons reach, and can refuse its data.
class CountingDialog : public CDialog {
 public:
  CountingDialog() : CDialog(IDD_ABOUTBOX) {}
  // Counts before the base handler runs, so a press counts even when the data is refused and the
  // dialog stays open.
  void OnOK() override {
    ++okPresses;
    CDialog::OnOK();
  }
  void OnCancel() override {
    ++cancelPresses;
    CDialog::OnCancel();
  }
  platform::BOOL UpdateData(platform::BOOL saveAndValidate) override {
    // Refuses only the direction from controls to data; filling the controls still succeeds.
    return saveAndValidate && refuseData ? platform::FALSE : platform::TRUE;
  }
  int okPresses = 0;
  int cancelPresses = 0;
  bool refuseData = false;
};

// A refused OK still reaches its handler and counts as handled, but leaves the dialog open. The
// result is then IDCANCEL, its value before any end. A button with no handler, 16 here, is
// reported as not handled and changes nothing.
TEST_F(UiFramework, ButtonsReachTheirHandlers) {
  const struct {
    platform::UINT button;
    bool refuseData;
    platform::BOOL handled;
    int okPresses;
    int cancelPresses;
    bool ended;
    platform::INT_PTR result;
  } cases[] = {
      {platform::IDOK, false, platform::TRUE, 1, 0, true, platform::IDOK},
      {platform::IDOK, true, platform::TRUE, 1, 0, false, platform::IDCANCEL},
      {platform::IDCANCEL, false, platform::TRUE, 0, 1, true, platform::IDCANCEL},
      {16, false, platform::FALSE, 0, 0, false, platform::IDCANCEL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    CountingDialog dialog;
    dialog.refuseData = c.refuseData;
    // Called without DoModal, so the result comes from the handlers alone and the backend does not
    // cancel anything.
    EXPECT_EQ(dialog.OnCommand(c.button), c.handled);
    EXPECT_EQ(dialog.okPresses, c.okPresses);
    EXPECT_EQ(dialog.cancelPresses, c.cancelPresses);
    EXPECT_EQ(dialog.HasEnded(), c.ended);
    EXPECT_EQ(dialog.Result(), c.result);
  }
}

// Registration follows the object's lifetime: none before the block, this object inside it, none
// after. With no application registered, RunApplication still returns 0.
TEST_F(UiFramework, TheApplicationIsRegisteredAndStartedOnce) {
  EXPECT_EQ(platform::AfxGetApp(), nullptr);
  EXPECT_EQ(platform::RunApplication(), 0);
  {
    TestApplication application;
    EXPECT_EQ(platform::AfxGetApp(), &application);
    EXPECT_EQ(platform::RunApplication(), 0);
    EXPECT_EQ(application.started, 1);
  }
  EXPECT_EQ(platform::AfxGetApp(), nullptr);
  EXPECT_NE(platform::AfxGetInstanceHandle(), nullptr);
}

// Sets up the destination dialog as the program does; the test changes the edit box.
class ProposingDialog : public CDialog {
 public:
  ProposingDialog() : CDialog(IDD_DESTINATION) {}
  // What the edit box holds after this is what the transcript gives as "proposed"; later changes
  // can appear only as "accepted".
  platform::BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    platform::SetDlgItemTextA(m_hWnd, IDC_DESTINATION_PATH, "C:\\kelvo");
    platform::SetDlgItemTextA(m_hWnd, IDC_DESTINATION_LABEL,
                              "Previous installation was found here");
    return platform::TRUE;
  }
};

// Four runs give four lines. The same IDOK is written "ok" for the destination dialog and "yes"
// for the installer dialog.
TEST_F(UiFramework, TheDialogLineSaysWhatWasProposedAndWhatWasAccepted) {
  TranscriptLog log;
  ProposingDialog destination;
  Probe().during[IDD_DESTINATION] = [](CDialog& dialog) {
    // Controls hold text in the system code page while the transcript is UTF-8, so the name is
    // converted on its way in.
    platform::SetDlgItemTextA(dialog.GetSafeHwnd(), IDC_DESTINATION_PATH,
                              platform::Utf8ToSystemText("D:\\Gr\xC3\xBCn").c_str());
    dialog.OnCommand(platform::IDOK);
  };
  destination.DoModal();
  // Changes the text but presses nothing, so the backend cancels: the line has no "accepted".
  // "proposed" is C:\kelvo again because OnInitDialog runs for each run.
  Probe().during[IDD_DESTINATION] = [](CDialog& dialog) {
    platform::SetDlgItemTextA(dialog.GetSafeHwnd(), IDC_DESTINATION_PATH, "D:\\other");
  };
  destination.DoModal();
  Probe().answered = false;
  CDialog(IDD_INSTALLER_DIALOG).DoModal();
  Probe().answered = true;
  // Ends the dialog without a press, and its line is written all the same.
  Probe().during[IDD_INSTALLER_DIALOG] = [](CDialog& dialog) { dialog.EndDialog(platform::IDOK); };
  CDialog(IDD_INSTALLER_DIALOG).DoModal();
  EXPECT_EQ(
      log.Lines(),
      (std::vector<std::string>{
          R"({"event":"dialog","name":"destination","answer":"ok","label":"Previous installation was found here","proposed":"C:\\kelvo","accepted":"D:\\Grün"})",
          R"({"event":"dialog","name":"destination","answer":"cancel","label":"Previous installation was found here","proposed":"C:\\kelvo"})",
          R"({"event":"dialog","name":"installer","answer":"none"})",
          R"({"event":"dialog","name":"installer","answer":"yes"})"}));
}

// A dialog whose button handler notes what the transcript holds when it runs, and which
// any press of OK or Cancel ends, after a second press that a run would ignore.
class NotingDialog : public CDialog {
 public:
  NotingDialog(platform::UINT templateId, const TranscriptLog& log)
      : CDialog(templateId), log_(log) {}
  platform::BOOL OnCommand(platform::UINT id) override {
    // The inner press comes back to this method; without the flag it would press again without
    // end.
    if (!handling_) {
      handling_ = true;
      // Read before the inner press, so that it shows what the outer press alone has recorded.
      linesInHandler = log_.Lines();
      PressButton(id);
      handling_ = false;
    }
    // For OK and Cancel the base ends the dialog. Button 16 leaves it open, so the backend cancels
    // it, and that "cancel" is the one line found afterwards.
    return CDialog::OnCommand(id);
  }
  std::vector<std::string> linesInHandler;

 private:
  // Held by reference, so the log has to be declared before the dialog and outlive it.
  const TranscriptLog& log_;
  bool handling_ = false;
};

// The installer dialog's Yes runs the whole installation in its handler: its answer is
// recorded as it is pressed, so that a reader sees it before the run, and only once.
TEST_F(UiFramework, APressOfOkOrCancelIsRecordedOnceBeforeItsHandlerRuns) {
  const std::string yes = R"({"event":"dialog","name":"installer","answer":"yes"})";
  const std::string cancel = R"({"event":"dialog","name":"installer","answer":"cancel"})";
  const struct {
    const char* name;
    platform::UINT button;
    std::vector<std::string> inHandler;
    std::vector<std::string> afterwards;
  } cases[] = {
      {"Yes", platform::IDOK, {yes}, {yes}},
      {"Cancel", platform::IDCANCEL, {cancel}, {cancel}},
      {"another button, which gives no answer", 16, {}, {cancel}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TranscriptLog log;
    NotingDialog installer(IDD_INSTALLER_DIALOG, log);
    // Holds `c` by reference; this is sound because the action runs within this round and the next
    // round replaces it.
    Probe().during[IDD_INSTALLER_DIALOG] = [&c](CDialog& dialog) { dialog.PressButton(c.button); };
    installer.DoModal();
    EXPECT_EQ(installer.linesInHandler, c.inHandler);
    EXPECT_EQ(log.Lines(), c.afterwards);
  }
}

// The destination dialog's press records the text accepted as it stands at the press.
TEST_F(UiFramework, ThePressOfOkRecordsTheDestinationAcceptedThen) {
  TranscriptLog log;
  ProposingDialog destination;
  // The text is changed on both sides of the press. The line must show "D:\typed" and not the
  // later text, so it cannot be put together when the run ends.
  Probe().during[IDD_DESTINATION] = [](CDialog& dialog) {
    platform::SetDlgItemTextA(dialog.GetSafeHwnd(), IDC_DESTINATION_PATH, "D:\\typed");
    dialog.PressButton(platform::IDOK);
    platform::SetDlgItemTextA(dialog.GetSafeHwnd(), IDC_DESTINATION_PATH, "D:\\changed later");
  };
  destination.DoModal();
  EXPECT_EQ(
      log.Lines(),
      std::vector<std::string>{
          R"({"event":"dialog","name":"destination","answer":"ok","label":"Previous installation was found here","proposed":"C:\\kelvo","accepted":"D:\\typed"})"});
}

}  // namespace
