// The installer's window on Qt's offscreen platform, the real widgets driven as a user
// drives them: Yes, the destination, the copy, the final box and the window closing by
// itself, with the transcript the scripted run records; Cancel, Escape and the close box;
// the About box from the system menu; a refusal and the dialog shown again with what was
// typed; the question answered No; the error box of the last attempt. Each dialog and kind
// of message box is saved as a screenshot and checked for clipped texts, in the font the
// run is drawn in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest/QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/installer_app.h"
#include "folders/copy_failures.h"
#include "install/destination_choice.h"
#include "install/status_line.h"
#include "platform/common/answers.h"
#include "platform/common/scripted_interface.h"
#include "platform/common/testing.h"
#include "platform/common/transcript.h"
#include "platform/qt/qt_box_icons.h"
#include "platform/qt/qt_interface.h"
#include "platform/qt/qt_static_text.h"
#include "platform/system.h"
#include "res/resource.h"
#include "support/process_end.h"
#include "tests/fixtures/program_start.h"
#include "tests/fixtures/sandbox_prefix.h"
#include "tests/fixtures/transcript_events.h"
#include "tests/gui/font_under_test.h"
#include "tests/gui/user_script.h"

namespace {

namespace fs = std::filesystem;
using fixtures::TranscriptEvent;
using gui::ShowingDialog;
using gui::TemplateDialog;
using gui::UserScript;

// Starting the program from here makes E:\Tolvan the folder the run copies from.
constexpr char kInstallerPath[] = "E:\\Tolvan\\tolvanConfigInstaller.exe";
constexpr char kHost[] = "C:\\Varden\\Tintara";
constexpr char kQuestion[] =
    "This will install tolvan configurations and related files.  Do you want to continue?";
constexpr char kRegisteredLabel[] = "Previous installation was found here";
constexpr char kRecommendedLabel[] = "Recommended location";
constexpr char kNotValid[] = "Not a valid destination directory";
// Compared whole with the box's text, line breaks included.
constexpr char kSignatureQuestion[] =
    "The destination folder you have selected does not contain a copy of Varden Tintara, or "
    "a\nversion of Pressona upgraded from Tintara.  You will not be able to access tolvan "
    "configurations.\n\nDo you want to continue?";
// The status line keeps the last folder copied, so expecting this text also fixes that the
// configuration folder comes after rp and cblinks.
constexpr char kLastCopied[] = "Copying:\nE:\\Tolvan\\TolvanConfigurations_Standard";

// What a death test's child ends with when RunApplication returns instead of ending the
// process, and when one of its expectations failed.
constexpr int kReturned = 77;
constexpr int kChildFailed = 78;

// `id` must be that of a static text; the edit field is read through Edit instead.
std::string Text(TemplateDialog& dialog, int id) {
  return dynamic_cast<platform::qt::StaticText*>(dialog.Control(id))->text().toStdString();
}

QLineEdit* Edit(TemplateDialog& dialog) {
  return qobject_cast<QLineEdit*>(dialog.Control(IDC_DESTINATION_PATH));
}

// Saves the window's screenshot and expects every text of it to show whole.
void Screenshot(QWidget& window, const std::string& name) {
  // Saved before the check, so that a window with clipped texts can be looked at afterwards.
  gui::SaveScreenshot(&window, name);
  std::string clipped;
  for (const std::string& text : gui::ClippedTexts(&window)) clipped += "\n  " + text;
  EXPECT_TRUE(clipped.empty()) << name << ": clipped" << clipped;
}

// For steps that need the installer dialog behind another window. It returns a reference, so there
// is nothing to give back when the dialog is missing, and the run is aborted. In a death test's
// child the abort is a signal, not exit code 0, so the parent fails as well.
TemplateDialog& Installer() {
  TemplateDialog* installer = ShowingDialog(IDD_INSTALLER_DIALOG);
  if (installer == nullptr) {
    ADD_FAILURE() << "the installer dialog is not showing";
    std::abort();
  }
  return *installer;
}

// A box as the Windows program shows it: its text in the dialogs' face (that of the
// installer dialog), the standard icon of `icon` (MB_ICONWARNING ...), and buttons that
// carry only their words.
void ExpectBox(QMessageBox& box, const std::string& text, platform::UINT icon,
               QMessageBox::StandardButtons buttons) {
  EXPECT_EQ(box.text().toStdString(), text);
  EXPECT_EQ(box.iconPixmap().toImage(),
            platform::qt::BoxIcon(icon, box.devicePixelRatioF()).toImage());
  EXPECT_EQ(box.standardButtons(), buttons);
  for (const QAbstractButton* button : box.buttons()) {
    EXPECT_TRUE(button->icon().isNull()) << button->text().toStdString();
  }
  const QFont dialogs = Installer().font();
  const auto* label = box.findChild<QLabel*>("qt_msgbox_label");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->font().family(), dialogs.family());
  EXPECT_EQ(label->font().pointSizeF(), dialogs.pointSizeF());
  EXPECT_EQ(box.parentWidget(), nullptr);
}

// In a death test's child: a failed expectation is reported on stderr, which the parent
// shows, and makes the end of the process one the parent sees as wrong.
void FailTheEndOnFailures() {
  // Must be registered in the child before the program runs, because the program ends the process
  // from within and no line after it would be reached. The handler runs while the test body is
  // still on the stack, so the current test is set and its result holds the failures so far.
  std::atexit([] {
    const testing::TestResult* result =
        testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int part = 0; part < result->total_part_count(); ++part) {
      const testing::TestPartResult& outcome = result->GetTestPartResult(part);
      if (outcome.failed()) {
        std::fprintf(stderr, "%s:%d: %s\n", outcome.file_name(), outcome.line_number(),
                     outcome.summary());
      }
    }
    // std::_Exit ends the process at once and overrides the code given to exit: a run that ends
    // with 0 after a failed expectation ends with 78. Without a failure the handler returns and
    // the program's own code stands.
    if (testing::Test::HasFailure()) std::_Exit(kChildFailed);
  });
}

// Every entry under `root` with a file's content ("/" for a folder).
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  // A sorted map, so that two snapshots compare equal whatever order the folders are walked in. A
  // file added, removed or changed in content shows up as a difference, and so does a new empty
  // folder.
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    entries[fs::relative(entry.path(), root).string()] =
        entry.is_directory() ? "/" : fixtures::ReadWhole(entry.path());
  }
  return entries;
}

// A sandbox whose CD-ROM drive E: holds the installer's media, E:\Tolvan: rp, cblinks, a
// configuration folder and a folder that is not installed. The window is the interface,
// and the run is recorded in a transcript.
class InstallerWindow : public testing::Test {
 protected:
  void SetUp() override {
    const std::string missingFont = gui::MissingFontUnderTest();
    // GoogleTest calls TearDown after a skip too, so TearDown can run without any of the steps
    // below having been done.
    if (!missingFont.empty()) GTEST_SKIP() << missingFont;
    sandbox_.AddDrive('E', "cdrom");
    sandbox_.WriteFile(kInstallerPath, "program\n");
    sandbox_.WriteFile("E:\\Tolvan\\rp\\index.txt", "rp index\n");
    sandbox_.WriteFile("E:\\Tolvan\\rp\\templates\\basic.tpl", "rp template\n");
    sandbox_.WriteFile("E:\\Tolvan\\cblinks\\links.txt", "cblinks list\n");
    sandbox_.WriteFile("E:\\Tolvan\\TolvanConfigurations_Standard\\standard.cfg", "standard\n");
    // A folder of the media that must not be copied; the test of the full copy looks for it at the
    // destination.
    sandbox_.WriteFile("E:\\Tolvan\\docs\\readme.txt", "not installed\n");
    fixtures::StartProgramFrom(kInstallerPath);
    Forget();
    OpenTranscript("window.jsonl");
    platform::UseInterface(std::make_unique<platform::QtInterface>());
    // These are interactive runs, for which the refusal paths end with exit code 0; TearDown sets
    // it back to true.
    SetUnattendedRun(false);
  }

  void TearDown() override {
    SetUnattendedRun(true);
    platform::UseInterface(nullptr);
    platform::transcript::Close();
    Forget();
    platform::ResetProgramStart();
  }

  // What a run leaves behind in the process, forgotten before the next one.
  static void Forget() {
    // SetUp gets here before a test has made or registered an installation, so such a test
    // refreshes the state again, directly or by calling Forget, before its run.
    platform::RefreshSystemState();
    ForgetDestination();
    ForgetCopyFailures();
    // The dialog of the previous run is gone, so the status line must not keep hold of its window.
    SetStatusLineWindow(nullptr);
  }

  void OpenTranscript(const std::string& name) {
    // Only one transcript is recorded at a time. The call also changes the file that Transcript
    // reads, so whatever is wanted from the earlier recording must be read before it.
    platform::transcript::Close();
    transcript_ = transcripts_.Path() / name;
    ASSERT_TRUE(platform::transcript::Open(transcript_.string()));
  }

  // What the run recorded, without the times, so that two runs compare by what happened.
  std::vector<TranscriptEvent> Transcript() const {
    std::vector<TranscriptEvent> events = fixtures::ReadTranscript(transcript_);
    for (TranscriptEvent& event : events) event = fixtures::WithoutTime(std::move(event));
    return events;
  }

  std::string Installed(const std::string& windowsPath) const {
    return fixtures::ReadWhole(sandbox_.Native(windowsPath));
  }

  // Runs the program, with `user` playing the user, in a death test's child that must
  // end with exit code 0 (as interactive runs end on the refusal paths).
  void ExpectTheRunToEndTheProcess(UserScript& user) {
    // The run happens in a child process, so what it changes in memory, the progress of `user`
    // included, is lost to the parent. Callers therefore judge the run by what it leaves on disk:
    // the sandbox and the transcript. A run that returns ends with 77, and std::_Exit skips the
    // handler registered above, so that code arrives unchanged.
    EXPECT_EXIT(
        {
          FailTheEndOnFailures();
          user.Play();
          platform::RunApplication();
          std::_Exit(kReturned);
        },
        testing::ExitedWithCode(0), "");
  }

  fixtures::SandboxPrefix sandbox_;
  fixtures::TempFolder transcripts_;
  fs::path transcript_;
  // No test uses it by name; it has to exist while RunApplication runs.
  InstallerApp application_;
};

TEST_F(InstallerWindow, YesOkCopiesClosesByItselfAndRecordsWhatTheScriptedRunRecords) {
  sandbox_.MakeInstallation(kHost);
  sandbox_.Register(kHost);
  platform::RefreshSystemState();

  UserScript user;
  user.ThenInDialog(IDD_INSTALLER_DIALOG, [](TemplateDialog& installer) {
    // Without an owner it blocks no other window.
    EXPECT_EQ(installer.windowModality(), Qt::NonModal);
    EXPECT_EQ(Text(installer, IDC_PROMPT_LINE), kQuestion);
    EXPECT_EQ(Text(installer, IDC_STATUS_LINE), "");
    // Icon group 133, with the small and the big size a window manager asks for.
    const QList<QSize> iconSizes = installer.windowIcon().availableSizes();
    EXPECT_TRUE(iconSizes.contains(QSize(16, 16)) && iconSizes.contains(QSize(32, 32)));
    Screenshot(installer, "installer");
    gui::Click(installer, platform::IDOK);
  });
  user.ThenInDialog(IDD_DESTINATION, [](TemplateDialog& destination) {
    EXPECT_EQ(Edit(destination)->text().toStdString(), kHost);
    EXPECT_EQ(Text(destination, IDC_DESTINATION_LABEL), kRegisteredLabel);
    EXPECT_FALSE(destination.windowIcon().isNull());
    // Owned by the installer dialog, which it blocks and which, as on Windows, takes no
    // input but draws its controls as they are: a press of its Yes does nothing.
    EXPECT_EQ(destination.windowModality(), Qt::WindowModal);
    TemplateDialog& installer = Installer();
    EXPECT_FALSE(installer.TakesInput());
    EXPECT_TRUE(installer.isEnabled());
    auto* yes = qobject_cast<QPushButton*>(installer.Control(platform::IDOK));
    ASSERT_NE(yes, nullptr);
    EXPECT_TRUE(yes->isEnabled());
    QSignalSpy pressed(yes, &QPushButton::clicked);
    QTest::mouseClick(yes, Qt::LeftButton);
    EXPECT_EQ(pressed.count(), 0);
    EXPECT_EQ(destination.windowHandle()->transientParent(), installer.windowHandle());
    EXPECT_EQ(Text(installer, IDC_PROMPT_LINE), "Determining destination folder.");
    Screenshot(installer, "installer-disabled");
    Screenshot(destination, "destination");
    gui::Click(destination, platform::IDOK);
  });
  user.ThenInMessageBox("Congratulations", [](QMessageBox& box) {
    ExpectBox(box, "Installation is complete.", platform::MB_ICONINFORMATION, QMessageBox::Ok);
    EXPECT_EQ(box.windowModality(), Qt::ApplicationModal);
    TemplateDialog& installer = Installer();
    EXPECT_TRUE(installer.TakesInput());
    EXPECT_FALSE(installer.Control(platform::IDCANCEL)->isEnabled());
    EXPECT_EQ(Text(installer, IDC_PROMPT_LINE), "Copying files now.");
    EXPECT_EQ(Text(installer, IDC_STATUS_LINE), kLastCopied);
    Screenshot(installer, "installer-copied");
    Screenshot(box, "message-information");
    gui::Click(box, QMessageBox::Ok);
  });
  user.Play();
  platform::RunApplication();

  EXPECT_TRUE(user.Finished());
  EXPECT_EQ(ShowingDialog(IDD_INSTALLER_DIALOG), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(Installed("C:\\Varden\\Tintara\\rp\\templates\\basic.tpl"), "rp template\n");
  EXPECT_EQ(Installed("C:\\Varden\\Tintara\\cblinks\\links.txt"), "cblinks list\n");
  EXPECT_EQ(Installed("C:\\Varden\\Tintara\\TolvanConfigurations_Standard\\standard.cfg"),
            "standard\n");
  EXPECT_FALSE(fs::exists(sandbox_.Native("C:\\Varden\\Tintara\\docs")));

  // The Yes is recorded as it is pressed, before anything of the run it starts.
  std::vector<TranscriptEvent> windowRun = Transcript();
  ASSERT_GE(windowRun.size(), 2u);
  EXPECT_EQ(windowRun.front(),
            (TranscriptEvent{{"event", "dialog"}, {"name", "installer"}, {"answer", "yes"}}));
  EXPECT_EQ(windowRun[1],
            (TranscriptEvent{{"event", "prompt"}, {"text", "Determining destination folder."}}));
  EXPECT_EQ(windowRun.back().at("caption"), "Congratulations");

  // Every file was new to the host; the scripted run below finds them there.
  for (TranscriptEvent& event : windowRun) {
    if (event.at("event") != "copied") continue;
    EXPECT_EQ(event.at("action"), "new") << event.at("target");
    event.at("action") = "same";
  }

  // The same answers given by the scripted backend record the same transcript.
  Forget();
  OpenTranscript("scripted.jsonl");
  std::vector<platform::Answer> answers = {{platform::Reply::Yes, std::nullopt, "", ""},
                                           {platform::Reply::Ok, std::nullopt, "", ""}};
  platform::UseInterface(std::make_unique<platform::ScriptedInterface>(
      std::make_unique<platform::AnswerList>(std::move(answers))));
  platform::RunApplication();
  EXPECT_EQ(Transcript(), windowRun);
}

TEST_F(InstallerWindow, CancelEscapeAndTheCloseBoxEndItWithNothingWritten) {
  sandbox_.MakeInstallation(kHost);
  sandbox_.Register(kHost);
  // The transcripts lie in a folder of their own outside the sandbox, so recording does not
  // disturb the comparison.
  const std::map<std::string, std::string> before = Snapshot(sandbox_.Root());

  struct Way {
    const char* name;
    std::function<void(TemplateDialog&)> cancel;
  };
  const Way ways[] = {
      {"Cancel", [](TemplateDialog& installer) { gui::Click(installer, platform::IDCANCEL); }},
      {"Escape",
       [](TemplateDialog& installer) {
         // Keys go to the widget with the focus, as from a real keyboard, and to the dialog only
         // when nothing has the focus.
         QWidget* focus = QApplication::focusWidget();
         QTest::keyClick(focus != nullptr ? focus : &installer, Qt::Key_Escape);
       }},
      {"close box", [](TemplateDialog& installer) { installer.windowHandle()->close(); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    Forget();
    UserScript user;
    user.ThenInDialog(IDD_INSTALLER_DIALOG, way.cancel);
    user.Play();
    platform::RunApplication();
    EXPECT_TRUE(user.Finished());
    EXPECT_EQ(ShowingDialog(IDD_INSTALLER_DIALOG), nullptr);
    // Checked first because back() needs at least one event.
    ASSERT_FALSE(Transcript().empty());
    EXPECT_EQ(Transcript().back(),
              (TranscriptEvent{{"event", "dialog"}, {"name", "installer"}, {"answer", "cancel"}}));
  }
  // The transcript is not reopened between the ways, so three cancelled runs leave three events,
  // one each; a run that recorded anything more would raise the count.
  EXPECT_EQ(Transcript().size(), 3u);
  EXPECT_EQ(Snapshot(sandbox_.Root()), before);
}

TEST_F(InstallerWindow, TheSystemMenuOpensTheAboutBoxWithoutInstalling) {
  const std::map<std::string, std::string> before = Snapshot(sandbox_.Root());
  struct Way {
    const char* name;
    std::function<void(TemplateDialog&)> openMenu;
  };
  const Way ways[] = {
      {"right click",
       [](TemplateDialog& installer) {
         QTest::mouseClick(installer.windowHandle(), Qt::RightButton, {}, QPoint(20, 60));
       }},
      {"Alt+Space on the focused Yes button",
       [](TemplateDialog& installer) {
         QWidget* focus = QApplication::focusWidget();
         EXPECT_EQ(focus, installer.Control(platform::IDOK));
         QTest::keyClick(focus != nullptr ? focus : &installer, Qt::Key_Space, Qt::AltModifier);
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    Forget();
    UserScript user;
    user.ThenInDialog(IDD_INSTALLER_DIALOG, way.openMenu);
    user.Then("the system menu", gui::ShowingMenu, [](QWidget* shown) {
      auto* menu = qobject_cast<QMenu*>(shown);
      const QList<QAction*> items = menu->actions();
      ASSERT_EQ(items.size(), 3);
      EXPECT_EQ(items[0]->text().toStdString(), "&Close\tAlt+F4");
      EXPECT_TRUE(items[1]->isSeparator());
      EXPECT_EQ(items[2]->text().toStdString(), "&About tolvanConfigInstaller...");
      Screenshot(*menu, "system-menu");
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(items[2]).center());
    });
    user.ThenInDialog(IDD_ABOUTBOX, [](TemplateDialog& about) {
      EXPECT_FALSE(Installer().TakesInput());
      Screenshot(about, "about");
      gui::Click(about, platform::IDOK);
    });
    user.ThenInDialog(IDD_INSTALLER_DIALOG, [](TemplateDialog& installer) {
      EXPECT_TRUE(installer.TakesInput());
      EXPECT_EQ(Text(installer, IDC_PROMPT_LINE), kQuestion);
      gui::Click(installer, platform::IDCANCEL);
    });
    user.Play();
    platform::RunApplication();
    EXPECT_TRUE(user.Finished());
  }
  const std::vector<TranscriptEvent> expected = {
      {{"event", "dialog"}, {"name", "about"}, {"answer", "ok"}},
      {{"event", "dialog"}, {"name", "installer"}, {"answer", "cancel"}},
      {{"event", "dialog"}, {"name", "about"}, {"answer", "ok"}},
      {{"event", "dialog"}, {"name", "installer"}, {"answer", "cancel"}},
  };
  EXPECT_EQ(Transcript(), expected);
  EXPECT_EQ(Snapshot(sandbox_.Root()), before);
}

// What the status line and the cursor showed each time the run searched, read or wrote.
struct BusySample {
  std::string status;
  bool waitCursor;
};
// At namespace level because the hook takes no argument; the test clears it before its run.
std::vector<BusySample> busySamples;

// compare cuts the range to the text's length, so a text shorter than `start` is simply unequal.
bool StartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}
// The hook the window installed, kept so that SampleAndPump can pass each call on and the test can
// put it back.
platform::BusyHook windowPump = nullptr;

// The sample is taken before the pump runs, because handling events could change what is shown.
// Passing the call on keeps the window answering while the run works. Nothing is sampled while the
// installer dialog is not showing.
void SampleAndPump() {
  if (TemplateDialog* installer = ShowingDialog(IDD_INSTALLER_DIALOG)) {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    busySamples.push_back({Text(*installer, IDC_STATUS_LINE),
                           cursor != nullptr && cursor->shape() == Qt::WaitCursor});
  }
  windowPump();
}

TEST_F(InstallerWindow, ARefusedDestinationShowsTheDialogAgainWithWhatWasTyped) {
  // Found by the scan, not registered.
  sandbox_.MakeInstallation(kHost);
  platform::RefreshSystemState();
  busySamples.clear();
  windowPump = platform::SetBusyHook(&SampleAndPump);

  const std::string file = std::string(kHost) + "\\tolvanConfiguration.dll";
  UserScript user;
  user.ThenInDialog(IDD_INSTALLER_DIALOG,
                    [](TemplateDialog& installer) { gui::Click(installer, platform::IDOK); });
  user.ThenInDialog(IDD_DESTINATION, [&file](TemplateDialog& destination) {
    EXPECT_EQ(Edit(destination)->text().toStdString(), kHost);
    EXPECT_EQ(Text(destination, IDC_DESTINATION_LABEL), kRecommendedLabel);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    gui::TypeOver(destination, IDC_DESTINATION_PATH, QString(300, 'x'));
    EXPECT_EQ(Edit(destination)->text(), QString(platform::MAX_PATH - 1, 'x'));
    gui::TypeOver(destination, IDC_DESTINATION_PATH, QString::fromStdString(file));
    gui::Click(destination, platform::IDOK);
  });
  user.ThenInMessageBox(file, [](QMessageBox& box) {
    ExpectBox(box, kNotValid, platform::MB_ICONWARNING, QMessageBox::Ok);
    // A box without owner that is not task-modal leaves the installer dialog answering.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(Installer().TakesInput());
    Screenshot(box, "message-warning");
    gui::Click(box, QMessageBox::Ok);
  });
  user.ThenInDialog(IDD_DESTINATION, [&file](TemplateDialog& destination) {
    EXPECT_EQ(Edit(destination)->text().toStdString(), file);
    gui::TypeOver(destination, IDC_DESTINATION_PATH, "C:\\Tolvan Target");
    QTest::keyClick(Edit(destination), Qt::Key_Return);
  });
  user.ThenInMessageBox("Warning", [](QMessageBox& box) {
    ExpectBox(box, kSignatureQuestion, platform::MB_ICONWARNING,
              QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::Yes));
    EXPECT_EQ(box.windowModality(), Qt::ApplicationModal);
    Screenshot(box, "message-yes-no-warning");
    gui::Click(box, QMessageBox::Yes);
  });
  user.ThenInMessageBox("Congratulations",
                        [](QMessageBox& box) { gui::Click(box, QMessageBox::Ok); });
  user.Play();
  platform::RunApplication();
  platform::SetBusyHook(windowPump);

  EXPECT_TRUE(user.Finished());
  EXPECT_EQ(Installed("C:\\Tolvan_Target\\rp\\index.txt"), "rp index\n");
  // The scan searched with the wait cursor up and its folder on the status line; the copy
  // worked under the ordinary cursor.
  int searchedWaiting = 0;
  int copied = 0;
  for (const BusySample& sample : busySamples) {
    if (sample.waitCursor && StartsWith(sample.status, "Searching for previous installation:\n")) {
      ++searchedWaiting;
    }
    if (StartsWith(sample.status, "Copying:\n")) {
      ++copied;
      EXPECT_FALSE(sample.waitCursor) << sample.status;
    }
  }
  EXPECT_GT(searchedWaiting, 0);
  EXPECT_GT(copied, 0);
  const std::vector<TranscriptEvent> events = Transcript();
  std::vector<std::string> dialogs;
  for (const TranscriptEvent& event : events) {
    if (event.at("event") == "dialog")
      dialogs.push_back(event.at("name") + " " + event.at("answer"));
  }
  EXPECT_EQ(dialogs,
            (std::vector<std::string>{"installer yes", "destination ok", "destination ok"}));
}

TEST_F(InstallerWindow, CancelInTheDestinationDialogEndsTheProcessWithNothingCopied) {
  sandbox_.MakeInstallation(kHost);
  sandbox_.Register(kHost);
  platform::RefreshSystemState();
  const std::map<std::string, std::string> before = Snapshot(sandbox_.Root());

  struct Way {
    const char* name;
    std::function<void(TemplateDialog&)> cancel;
  };
  const Way ways[] = {
      {"Cancel", [](TemplateDialog& destination) { gui::Click(destination, platform::IDCANCEL); }},
      {"Escape",
       [](TemplateDialog& destination) { QTest::keyClick(Edit(destination), Qt::Key_Escape); }},
      {"close box", [](TemplateDialog& destination) { destination.windowHandle()->close(); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    // A transcript for each way, so that the events read below come from that way alone.
    OpenTranscript(std::string(way.name) + ".jsonl");
    UserScript user;
    user.ThenInDialog(IDD_INSTALLER_DIALOG,
                      [](TemplateDialog& installer) { gui::Click(installer, platform::IDOK); });
    user.ThenInDialog(IDD_DESTINATION, way.cancel);
    // Each run changes only its child's memory, so the parent needs no Forget between the ways.
    ExpectTheRunToEndTheProcess(user);
    const std::vector<TranscriptEvent> events = Transcript();
    ASSERT_GE(events.size(), 2u);
    // The exit is recorded last, so the answer that caused it is the event before it.
    EXPECT_EQ(events[events.size() - 2].at("answer"), "cancel");
    EXPECT_EQ(events.back(), (TranscriptEvent{{"event", "exit"}, {"code", "0"}}));
    EXPECT_EQ(Snapshot(sandbox_.Root()), before);
  }
}

TEST_F(InstallerWindow, NoToTheSignatureQuestionEndsTheProcessBeforeCopying) {
  // Nothing registered and nothing found: the kelvo folder of the system drive.
  UserScript user;
  user.ThenInDialog(IDD_INSTALLER_DIALOG,
                    [](TemplateDialog& installer) { gui::Click(installer, platform::IDOK); });
  user.ThenInDialog(IDD_DESTINATION, [](TemplateDialog& destination) {
    EXPECT_EQ(Edit(destination)->text().toStdString(), "C:\\kelvo");
    EXPECT_EQ(Text(destination, IDC_DESTINATION_LABEL), kRecommendedLabel);
    gui::Click(destination, platform::IDOK);
  });
  user.ThenInMessageBox("Warning", [](QMessageBox& box) {
    ExpectBox(box, kSignatureQuestion, platform::MB_ICONWARNING,
              QMessageBox::Yes | QMessageBox::No);
    gui::Click(box, QMessageBox::No);
  });
  ExpectTheRunToEndTheProcess(user);

  EXPECT_TRUE(fs::is_directory(sandbox_.Native("C:\\kelvo")));
  EXPECT_TRUE(fs::is_empty(sandbox_.Native("C:\\kelvo")));
  const std::vector<TranscriptEvent> events = Transcript();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[events.size() - 2].at("answer"), "no");
}

TEST_F(InstallerWindow, TheSeventhFolderThatCannotBeCreatedEndsTheProcessAfterAnErrorBox) {
  sandbox_.MakeInstallation(kHost);
  sandbox_.Register(kHost);
  platform::RefreshSystemState();
  // Below a file, so that the folder can never be made.
  const std::string blocked = std::string(kHost) + "\\tolvanConfiguration.dll\\sub";
  constexpr int kWarnedAttempts = 6;

  UserScript user;
  user.ThenInDialog(IDD_INSTALLER_DIALOG,
                    [](TemplateDialog& installer) { gui::Click(installer, platform::IDOK); });
  user.ThenInDialog(IDD_DESTINATION, [&blocked](TemplateDialog& destination) {
    gui::TypeOver(destination, IDC_DESTINATION_PATH, QString::fromStdString(blocked));
    gui::Click(destination, platform::IDOK);
  });
  for (int attempt = 1; attempt <= kWarnedAttempts; ++attempt) {
    user.ThenInMessageBox(blocked, [](QMessageBox& box) {
      EXPECT_EQ(box.iconPixmap().toImage(),
                platform::qt::BoxIcon(platform::MB_ICONWARNING, box.devicePixelRatioF()).toImage());
      gui::Click(box, QMessageBox::Ok);
    });
    user.ThenInDialog(IDD_DESTINATION, [&blocked](TemplateDialog& destination) {
      EXPECT_EQ(Edit(destination)->text().toStdString(), blocked);
      gui::Click(destination, platform::IDOK);
    });
  }
  user.ThenInMessageBox(blocked, [](QMessageBox& box) {
    ExpectBox(box, kNotValid, platform::MB_ICONERROR, QMessageBox::Ok);
    Screenshot(box, "message-error");
    gui::Click(box, QMessageBox::Ok);
  });
  ExpectTheRunToEndTheProcess(user);

  EXPECT_FALSE(fs::exists(sandbox_.Native("C:\\Varden\\Tintara\\rp")));
  const std::vector<TranscriptEvent> events = Transcript();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[events.size() - 2].at("style"), "16");
}

}  // namespace
