// The scripted backend: dialogs and message boxes answered from an answers file or the
// --silent policy, the transcript they leave, and the lines an administrator sees.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/common/answers.h"
#include "platform/common/interface_backend.h"
#include "platform/common/scripted_interface.h"
#include "platform/common/window.h"
#include "platform/framework.h"
#include "platform/system.h"
#include "platform/ui.h"
#include "res/resource.h"
#include "tests/platform/ui_test_support.h"

namespace {

using platform::CDialog;
using ui_testing::InterfaceInUse;
using ui_testing::ScriptedWith;
using ui_testing::TranscriptLog;

// Behaves as the program's destination dialog does: proposes a folder with a label, and
// keeps what OK finds in the edit box.
class DestinationLike : public CDialog {
 public:
  // The proposed folder is kept in the object, not just in the edit box, because one object may be
  // run several times.
  explicit DestinationLike(std::string proposed)
      : CDialog(IDD_DESTINATION), proposed_(std::move(proposed)) {}

  // Runs at the start of each DoModal and fills the edit box afresh, so a second run proposes the
  // original folder again and not the one accepted before. The two texts set here are what the
  // transcript reports as "proposed" and "label".
  platform::BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    platform::SetDlgItemTextA(m_hWnd, IDC_DESTINATION_PATH, proposed_.c_str());
    platform::SetDlgItemTextA(m_hWnd, IDC_DESTINATION_LABEL, "Recommended location");
    return platform::TRUE;
  }

  // Reads the edit box before the base class handler ends the dialog. With "ok TEXT" the box
  // already holds TEXT at this point; with a bare "ok" it still holds the proposed folder.
  void OnOK() override {
    char path[platform::MAX_PATH];
    platform::GetDlgItemTextA(m_hWnd, IDC_DESTINATION_PATH, path, sizeof path);
    accepted = path;
    CDialog::OnOK();
  }

  // Written by OnOK alone, so after a cancelled run it still holds what an earlier run accepted,
  // or is empty if there was none.
  std::string accepted;

 private:
  std::string proposed_;
};

// The destination dialog needs its own class because its transcript line depends on the texts in
// its controls. For the installer dialog and the About box the plain class with the right template
// is enough.
std::unique_ptr<CDialog> MakeDialog(platform::UINT templateId) {
  if (templateId == IDD_DESTINATION) return std::make_unique<DestinationLike>("C:\\kelvo");
  return std::make_unique<CDialog>(templateId);
}

// An answer of the wrong kind is not turned into a near one: it is named on standard error with
// its line, the transcript says "none" and the dialog ends with IDCANCEL. Running out of answers
// ends the same way but prints nothing. "no" is a valid reply to the installer dialog and is
// logged as "cancel".
TEST(UiScriptedDialogs, EachDialogTakesTheAnswersOfItsKind) {
  // The destination rows share this part, as label and proposed folder are logged whatever the
  // answer. "accepted" follows them just when the dialog ended with OK.
  const std::string proposedPart = R"("label":"Recommended location","proposed":"C:\\kelvo")";
  const struct {
    const char* what;
    platform::UINT templateId;
    std::string answers;
    platform::INT_PTR result;
    std::string line;
    // The whole of standard error, so an empty string means that the dialog must print nothing.
    std::string printed;
  } cases[] = {
      {"installer yes", IDD_INSTALLER_DIALOG, "yes\n", platform::IDOK,
       R"({"event":"dialog","name":"installer","answer":"yes"})", ""},
      {"installer cancel", IDD_INSTALLER_DIALOG, "cancel\n", platform::IDCANCEL,
       R"({"event":"dialog","name":"installer","answer":"cancel"})", ""},
      {"installer no", IDD_INSTALLER_DIALOG, "no\n", platform::IDCANCEL,
       R"({"event":"dialog","name":"installer","answer":"cancel"})", ""},
      {"installer without answers", IDD_INSTALLER_DIALOG, "", platform::IDCANCEL,
       R"({"event":"dialog","name":"installer","answer":"none"})", ""},
      {"installer ok", IDD_INSTALLER_DIALOG, "ok\n", platform::IDCANCEL,
       R"({"event":"dialog","name":"installer","answer":"none"})",
       "tolvanConfigInstaller: answers file line 1: 'ok' does not answer the installer dialog\n"},
      {"destination ok", IDD_DESTINATION, "ok\n", platform::IDOK,
       R"({"event":"dialog","name":"destination","answer":"ok",)" + proposedPart +
           R"(,"accepted":"C:\\kelvo"})",
       ""},
      {"destination ok TEXT", IDD_DESTINATION, "ok D:\\Program Files\\Host  \n", platform::IDOK,
       R"({"event":"dialog","name":"destination","answer":"ok",)" + proposedPart +
           R"(,"accepted":"D:\\Program Files\\Host  "})",
       ""},
      {"destination cancel", IDD_DESTINATION, "cancel\n", platform::IDCANCEL,
       R"({"event":"dialog","name":"destination","answer":"cancel",)" + proposedPart + "}", ""},
      {"destination without answers", IDD_DESTINATION, "# none\n", platform::IDCANCEL,
       R"({"event":"dialog","name":"destination","answer":"none",)" + proposedPart + "}", ""},
      {"destination yes", IDD_DESTINATION, "\nyes\n", platform::IDCANCEL,
       R"({"event":"dialog","name":"destination","answer":"none",)" + proposedPart + "}",
       "tolvanConfigInstaller: answers file line 2: 'yes' does not answer the destination "
       "dialog\n"},
      {"about ok", IDD_ABOUTBOX, "ok\n", platform::IDOK,
       R"({"event":"dialog","name":"about","answer":"ok"})", ""},
      {"about without answers", IDD_ABOUTBOX, "", platform::IDCANCEL,
       R"({"event":"dialog","name":"about","answer":"none"})", ""},
      {"about ok TEXT", IDD_ABOUTBOX, "ok C:\\x\n", platform::IDCANCEL,
       R"({"event":"dialog","name":"about","answer":"none"})",
       "tolvanConfigInstaller: answers file line 1: 'ok C:\\x' does not answer the About box\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared before the backend so that it is destroyed after it: the transcript is still open
    // while the backend is being replaced.
    TranscriptLog log;
    InterfaceInUse scripted(ScriptedWith(c.answers));
    std::unique_ptr<CDialog> dialog = MakeDialog(c.templateId);
    testing::internal::CaptureStderr();
    // The answer is taken and the transcript line written within this call, so both checks below
    // have to follow it.
    EXPECT_EQ(dialog->DoModal(), c.result);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.printed);
    // Compares the whole list, so a second line for the same dialog would fail too.
    EXPECT_EQ(log.Lines(), std::vector<std::string>{c.line});
  }
}

TEST(UiScriptedDialogs, TheDestinationDialogReceivesTheTextOfOkText) {
  // The literal is split before the "e" because a \x escape takes in all hex digits that follow,
  // and "e" is one.
  InterfaceInUse scripted(
      ScriptedWith("ok E:\\Gr\xC3\xBC\xC3\x9F"
                   "e\n"));
  DestinationLike dialog("C:\\kelvo");
  EXPECT_EQ(dialog.DoModal(), platform::IDOK);
  // The answers file is UTF-8; the dialog hands on text in the system code page.
  EXPECT_EQ(dialog.accepted, platform::Utf8ToSystemText("E:\\Gr\xC3\xBC\xC3\x9F"
                                                        "e"));
}

// Three answers serve five windows: "yes" goes to the installer dialog, "ok D:\Host" to the
// destination dialog and "no" to the first question. The message with only OK in between must not
// use one up, or the destination dialog would get "no". The second question finds the list empty.
TEST(UiScriptedDialogs, AnswersAreTakenInTurnAcrossDialogsAndBoxes) {
  TranscriptLog log;
  InterfaceInUse scripted(ScriptedWith("yes\nok D:\\Host\nno\n"));
  EXPECT_EQ(CDialog(IDD_INSTALLER_DIALOG).DoModal(), platform::IDOK);
  // A box with only OK takes no answer.
  testing::internal::CaptureStderr();
  EXPECT_EQ(platform::MessageBoxA(nullptr, "Installation is complete.", "Congratulations", 64),
            platform::IDOK);
  // Ends the capture and drops the text; what boxes print is the matter of the UiScriptedMessages
  // tests.
  testing::internal::GetCapturedStderr();
  DestinationLike destination("C:\\kelvo");
  EXPECT_EQ(destination.DoModal(), platform::IDOK);
  EXPECT_EQ(destination.accepted, "D:\\Host");
  testing::internal::CaptureStderr();
  EXPECT_EQ(platform::MessageBoxA(nullptr, "Go on?", "Warning", 4 | 48), platform::IDNO);
  // The caller gets IDNO both for a "no" and for a missing answer. Only the transcript tells them
  // apart, as "no" in lines[3] and "none" in lines[4].
  EXPECT_EQ(platform::MessageBoxA(nullptr, "And now?", "Warning", 4 | 48), platform::IDNO);
  testing::internal::GetCapturedStderr();
  const std::vector<std::string> lines = log.Lines();
  // One line for each window in the order shown, so lines[0] and lines[2] are the two dialogs. The
  // indexes below rely on this count.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(
      lines[1],
      R"({"event":"message","caption":"Congratulations","text":"Installation is complete.","style":64,"answer":"ok"})");
  // The style is logged as the number passed: 4 | 48 is 52.
  EXPECT_EQ(lines[3],
            R"({"event":"message","caption":"Warning","text":"Go on?","style":52,"answer":"no"})");
  EXPECT_EQ(
      lines[4],
      R"({"event":"message","caption":"Warning","text":"And now?","style":52,"answer":"none"})");
}

// A box that gets no fitting answer counts as No, the reply that does not go on. "cancel" does not
// fit a Yes/No box, so the complaint about it is printed first and the box's own line follows with
// [none].
TEST(UiScriptedMessages, YesNoBoxesTakeAnAnswerAndEveryBoxIsPrinted) {
  const struct {
    std::string answers;
    int result;
    std::string printed;
  } cases[] = {
      {"yes\n", platform::IDYES, "tolvanConfigInstaller: Warning: Go on?  Really? [yes]\n"},
      {"no\n", platform::IDNO, "tolvanConfigInstaller: Warning: Go on?  Really? [no]\n"},
      {"", platform::IDNO, "tolvanConfigInstaller: Warning: Go on?  Really? [none]\n"},
      {"cancel\n", platform::IDNO,
       "tolvanConfigInstaller: answers file line 1: 'cancel' does not answer the Yes/No "
       "question \"Warning\"\n"
       "tolvanConfigInstaller: Warning: Go on?  Really? [none]\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers);
    InterfaceInUse scripted(ScriptedWith(c.answers));
    testing::internal::CaptureStderr();
    // Line breaks become blanks, which keeps the box on one line: "\r\n" counts as one break and
    // the "\n" after it as another, hence the two blanks in "Go on?  Really?". The icon, modality
    // and foreground flags do not alter how the question is answered.
    EXPECT_EQ(platform::MessageBoxA(nullptr, "Go on?\r\n\nReally?", "Warning",
                                    platform::MB_YESNO | platform::MB_ICONWARNING |
                                        platform::MB_TASKMODAL | platform::MB_SETFOREGROUND),
              c.result);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.printed);
  }
}

// The list holds a "no" that would not suit an OK box. Both boxes return IDOK without looking at
// it and without a complaint.
TEST(UiScriptedMessages, OkBoxesAreAcknowledgedAndPrintedOnOneLine) {
  InterfaceInUse scripted(ScriptedWith("no\n"));
  testing::internal::CaptureStderr();
  EXPECT_EQ(platform::MessageBoxA(nullptr, "FATAL memory allocation error", "bexalloc failure", 0),
            platform::IDOK);
  EXPECT_EQ(platform::MessageBoxA(nullptr, "Failed:\nC:\\a\nC:\\b", "Warning", 48), platform::IDOK);
  // Both boxes ran under one capture, so their lines are compared together and in order.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tolvanConfigInstaller: bexalloc failure: FATAL memory allocation error [ok]\n"
            "tolvanConfigInstaller: Warning: Failed: C:\\a C:\\b [ok]\n");
  // The answer is still there for the next Yes/No box.
  testing::internal::CaptureStderr();
  // Answers "no" and not "none", which shows that the two boxes above left the list alone. The
  // return value could not show it, being IDNO in both cases.
  EXPECT_EQ(platform::MessageBoxA(nullptr, "Go on?", "Warning", 4), platform::IDNO);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tolvanConfigInstaller: Warning: Go on? [no]\n");
}

// Names in a box's text come from the payload and answers from a file: what they hold
// reaches stderr escaped, so that it cannot rewrite the administrator's terminal.
TEST(UiScriptedMessages, ControlCharactersArePrintedEscaped) {
  // The answer carries an escape sequence of its own. It does not fit the Yes/No box further down,
  // so the complaint has to quote it, and that is how it gets to standard error.
  InterfaceInUse scripted(ScriptedWith("ok \x1b[2K\n"));
  testing::internal::CaptureStderr();
  // Covers the caption as well as the text: the 0x7f in the caption must come out as the four
  // characters \x7f. Line breaks are not escaped but turned into blanks, and that holds for the
  // lone "\r" too, which would otherwise send the cursor back over what was printed.
  EXPECT_EQ(
      platform::MessageBoxA(nullptr, "Failed:\nC:\\x\x1b]0;owned\x07\rInstallation is complete.",
                            "Warning\x7f", 48),
      platform::IDOK);
  EXPECT_EQ(platform::MessageBoxA(nullptr, "Go on?", "Warning", 4), platform::IDNO);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tolvanConfigInstaller: Warning\\x7f: Failed: C:\\x\\x1b]0;owned\\x07 "
            "Installation is complete. [ok]\n"
            "tolvanConfigInstaller: answers file line 1: 'ok \\x1b[2K' does not answer the "
            "Yes/No question \"Warning\"\n"
            "tolvanConfigInstaller: Warning: Go on? [none]\n");
}

// The policy lives as long as the backend, so it still knows at the second run that it has given a
// destination. A policy made anew for each dialog would accept the same folder again and again.
TEST(UiScriptedSilent, TheDestinationDialogComingBackIsCancelled) {
  const struct {
    const char* what;
    // Without a value the policy answers a bare ok, so the folder proposed by the dialog is
    // accepted; with one, that folder replaces it.
    std::optional<std::string> directory;
    std::string firstAccepted;
  } cases[] = {
      {"proposed text", std::nullopt, "C:\\kelvo"},
      {"--dir", "D:\\Program Files\\Host", "D:\\Program Files\\Host"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TranscriptLog log;
    InterfaceInUse silent(std::make_unique<platform::ScriptedInterface>(
        std::make_unique<platform::SilentPolicy>(c.directory, false)));
    EXPECT_EQ(CDialog(IDD_INSTALLER_DIALOG).DoModal(), platform::IDOK);
    // The same dialog object runs again after a refused destination, as the program does.
    DestinationLike destination("C:\\kelvo");
    EXPECT_EQ(destination.DoModal(), platform::IDOK);
    // Checked before the second run, to see what the first one accepted.
    EXPECT_EQ(destination.accepted, c.firstAccepted);
    EXPECT_EQ(destination.DoModal(), platform::IDCANCEL);
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], R"({"event":"dialog","name":"installer","answer":"yes"})");
    // Looks at the answer alone, because the accepted folder in this line differs from row to row.
    EXPECT_NE(lines[1].find(R"("answer":"ok")"), std::string::npos) << lines[1];
    // The proposed folder is C:\kelvo in both rows, also after D:\Program Files\Host was accepted,
    // since OnInitDialog fills the box again. There is no "accepted" for a cancelled dialog.
    EXPECT_EQ(
        lines[2],
        R"({"event":"dialog","name":"destination","answer":"cancel","label":"Recommended location","proposed":"C:\\kelvo"})");
  }
}

// Force changes the reply to Yes/No boxes and nothing else here: the About box is closed with OK
// either way.
TEST(UiScriptedSilent, YesNoQuestionsAreAnsweredYesOnlyWithForce) {
  for (const bool force : {false, true}) {
    InterfaceInUse silent(std::make_unique<platform::ScriptedInterface>(
        std::make_unique<platform::SilentPolicy>(std::nullopt, force)));
    testing::internal::CaptureStderr();
    EXPECT_EQ(platform::MessageBoxA(nullptr, "Go on?", "Warning", 4 | 48),
              force ? platform::IDYES : platform::IDNO);
    EXPECT_EQ(CDialog(IDD_ABOUTBOX).DoModal(), platform::IDOK);
    testing::internal::GetCapturedStderr();
  }
}

// A dialog whose Cancel handler keeps it open: without answers it must still end.
class StubbornDialog : public CDialog {
 public:
  StubbornDialog() : CDialog(IDD_INSTALLER_DIALOG) {}
  // Does not call the base class, so the dialog stays open after a press; the count shows how
  // often the backend tried.
  void OnCancel() override { ++cancelPresses; }
  int cancelPresses = 0;
};

// The first press comes from the "cancel" in the file and the second from the list being empty. As
// the dialog ignores that one too, the backend ends it itself with IDCANCEL. Without this last
// step DoModal would never return.
TEST(UiScriptedDialogs, ADialogThatIgnoresCancelStillEndsWhenAnswersRunOut) {
  InterfaceInUse scripted(ScriptedWith("cancel\n"));
  StubbornDialog dialog;
  EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
  EXPECT_EQ(dialog.cancelPresses, 2);
}

TEST(UiScriptedDefault, WithoutABackendChosenEveryQuestionGetsTheSafeAnswer) {
  // Sets the default explicitly, so that the test does not depend on which backend an earlier one
  // left in use.
  platform::UseInterface(nullptr);
  EXPECT_TRUE(platform::Interface().IsScripted());
  TranscriptLog log;
  testing::internal::CaptureStderr();
  EXPECT_EQ(platform::MessageBoxA(nullptr, "Go on?", "Warning", 4), platform::IDNO);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(CDialog(IDD_INSTALLER_DIALOG).DoModal(), platform::IDCANCEL);
  // "none" in both lines shows that the default backend has no answers at all, and that IDNO and
  // IDCANCEL are what a caller gets in that case.
  EXPECT_EQ(
      log.Lines(),
      (std::vector<std::string>{
          R"({"event":"message","caption":"Warning","text":"Go on?","style":4,"answer":"none"})",
          R"({"event":"dialog","name":"installer","answer":"none"})"}));
}

// A backend that draws its windows, as the Qt and Win32 ones do; it answers nothing.
class DrawingBackend : public platform::InterfaceBackend {
 public:
  // This reply is what sets the backend apart in the test below: with it, texts of controls other
  // than the status and prompt lines count as shown too.
  bool IsScripted() const override { return false; }
  platform::Outcome ShowMessage(const std::string&, const std::string&, platform::UINT) override {
    return {platform::IDOK, true};
  }
  platform::Outcome RunModal(CDialog&) override { return {platform::IDCANCEL, true}; }
};

// The scan and the copy build their status texts only where this says someone takes them:
// without a log nor a terminal the scripted backend shows none; the transcript takes the
// prompt and status lines; a backend that draws shows every text.
TEST(UiScriptedTexts, AreShownWhereTheTranscriptOrAWindowTakesThem) {
  struct Case {
    const char* name;
    int control;
    // Whether a transcript is open. For the scripted backend it decides about the status and
    // prompt lines, while the destination path stays unshown even then.
    bool logged;
    bool scripted;
    bool shown;
  };
  const Case cases[] = {
      {"status line, nothing to show it on", IDC_STATUS_LINE, false, true, false},
      {"prompt line, nothing to show it on", IDC_PROMPT_LINE, false, true, false},
      {"status line, logged", IDC_STATUS_LINE, true, true, true},
      {"prompt line, logged", IDC_PROMPT_LINE, true, true, true},
      {"another control, logged", IDC_DESTINATION_PATH, true, true, false},
      {"status line, drawn", IDC_STATUS_LINE, false, false, true},
      {"another control, drawn", IDC_DESTINATION_PATH, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<platform::InterfaceBackend> backend = ScriptedWith("");
    // Replaces the scripted backend before it is installed, so just one of the two is ever in use
    // for a row.
    if (!c.scripted) backend = std::make_unique<DrawingBackend>();
    InterfaceInUse inUse(std::move(backend));
    // Held by pointer so that a row can go without a transcript. It is closed at the end of the
    // pass, so an open log cannot carry over into the next row.
    std::unique_ptr<TranscriptLog> log = c.logged ? std::make_unique<TranscriptLog>() : nullptr;
    const std::unique_ptr<platform::Window> dialog = platform::CreateDialogWindow(nullptr, nullptr);
    // Asks about the control and not the dialog, because the answer depends on the control's
    // number.
    EXPECT_EQ(platform::IsWindowTextShown(platform::GetDlgItem(dialog.get(), c.control)) != 0,
              c.shown);
  }
  // A null window is a permitted argument and counts as not shown, so callers need not test for a
  // missing control first.
  EXPECT_FALSE(platform::IsWindowTextShown(nullptr));
}

}  // namespace
