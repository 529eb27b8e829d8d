// The window services: texts in and out, the prompt and status lines in the transcript,
// message boxes, controls, enabling, cursors, icons, the system menu, strings and what
// painting asks for.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/common/interface_backend.h"
#include "platform/common/window.h"
#include "platform/framework.h"
#include "platform/system.h"
#include "platform/ui.h"
#include "res/resource.h"
#include "tests/platform/ui_test_support.h"

namespace {

using platform::HWND;
using ui_testing::InterfaceInUse;
using ui_testing::TranscriptLog;

// One message box as the backend received it. Both strings have already been converted to UTF-8 by
// then, whichever of the narrow and wide calls was used, while the style bits are those the caller
// passed.
struct ShownMessage {
  std::string text;
  std::string caption;
  platform::UINT style;
};

// Records what the window services hand to the backend; answers every box with Yes.
class RecordingBackend : public platform::InterfaceBackend {
 public:
  bool IsScripted() const override { return true; }
  // The answer is fixed, so a test that shows a box gets IDYES back whatever buttons its style
  // asks for, even for a style of 0.
  platform::Outcome ShowMessage(const std::string& text, const std::string& caption,
                                platform::UINT style) override {
    messages.push_back({text, caption, style});
    return {platform::IDYES, true};
  }
  // Ends the dialog at once with Cancel, so a modal call under this backend cannot wait for a
  // user.
  platform::Outcome RunModal(platform::CDialog& dialog) override {
    dialog.EndDialog(platform::IDCANCEL);
    return {platform::IDCANCEL, false};
  }
  // Copies the text from the window instead of receiving it as an argument, so a service must
  // store the new text before it calls this hook. Called earlier, the hook would record the text
  // being replaced.
  void WindowTextChanged(HWND window) override { texts.push_back(window->text); }
  void WindowEnabledChanged(HWND window) override { enabled.push_back(window->enabled); }
  void CursorChanged(platform::HCURSOR cursor) override { cursors.push_back(cursor); }

  std::vector<ShownMessage> messages;
  std::vector<std::string> texts;
  std::vector<bool> enabled;
  std::vector<platform::HCURSOR> cursors;
};

// Gives each test a fresh dialog window, tied to no dialog object, and a fresh recording backend,
// so neither controls nor recordings carry over from one test to the next.
class UiWindows : public testing::Test {
 protected:
  // The member initialiser runs before the body, so the window exists before the backend is
  // installed and its creation cannot appear in the recordings.
  UiWindows() : dialog_(platform::CreateDialogWindow(nullptr, nullptr)) {
    auto backend = std::make_unique<RecordingBackend>();
    // The plain pointer has to be taken before the move below, which leaves `backend` empty.
    recording_ = backend.get();
    platform::UseInterface(std::move(backend));
  }
  // The destructor body runs before the members are destroyed, so the backend is taken out of use
  // while the dialog window still exists. `recording_` must not be used after this.
  ~UiWindows() override { platform::UseInterface(nullptr); }

  HWND Dialog() { return dialog_.get(); }
  RecordingBackend& Recorded() { return *recording_; }

 private:
  std::unique_ptr<platform::Window> dialog_;
  // Not owned: ownership went to UseInterface, and this only lets the tests read the recordings.
  RecordingBackend* recording_;
};

// Nine texts are set in all. Five go to the prompt or status line, by window or by item id, and
// must appear in the transcript in call order. The other four go to a label, an edit box, a button
// and the dialog itself, and must leave no line there.
TEST_F(UiWindows, ThePromptAndStatusLinesAreRecordedAndNoOtherWindow) {
  TranscriptLog log;
  platform::SetWindowTextA(platform::GetDlgItem(Dialog(), IDC_PROMPT_LINE), "Determining");
  platform::SetWindowTextW(platform::GetDlgItem(Dialog(), IDC_PROMPT_LINE), L"Copying files now.");
  platform::SetWindowTextA(platform::GetDlgItem(Dialog(), IDC_STATUS_LINE),
                           "Searching for previous installation:\nC:\\");
  platform::SetWindowTextW(platform::GetDlgItem(Dialog(), IDC_STATUS_LINE), L"Copying:\nE:\\rp");
  platform::SetDlgItemTextA(Dialog(), IDC_STATUS_LINE, "by item");
  platform::SetDlgItemTextA(Dialog(), IDC_DESTINATION_LABEL, "Recommended location");
  platform::SetWindowTextW(platform::GetDlgItem(Dialog(), IDC_DESTINATION_PATH), L"C:\\kelvo");
  platform::SetWindowTextA(platform::GetDlgItem(Dialog(), platform::IDCANCEL), "Cancel");
  platform::SetWindowTextA(Dialog(), "Tolvan Configuration Installer");
  EXPECT_EQ(log.Lines(),
            (std::vector<std::string>{
                R"({"event":"prompt","text":"Determining"})",
                R"({"event":"prompt","text":"Copying files now."})",
                R"({"event":"status","text":"Searching for previous installation:\nC:\\"})",
                R"({"event":"status","text":"Copying:\nE:\\rp"})",
                R"({"event":"status","text":"by item"})",
            }));
  // The backend hears of every change, recorded or not.
  EXPECT_EQ(Recorded().texts.size(), 9u);
  EXPECT_EQ(Recorded().texts.back(), "Tolvan Configuration Installer");
}

TEST_F(UiWindows, TextsArriveNarrowOrWideAndAreKeptInUtf8) {
  HWND label = platform::GetDlgItem(Dialog(), IDC_DESTINATION_LABEL);
  // The last character lies beyond U+FFFF: one wchar_t on Linux but a surrogate pair on Windows.
  // Both forms must end as the same four UTF-8 bytes.
  platform::SetWindowTextW(label, L"Gr\u00FC\u00DFe \u2713 \U0001F600");
  // The literal is broken before the "e" because a hex escape takes in every hex digit that
  // follows, and "\x9Fe" would be read as a single escape. The literals with "cher" are split for
  // the same reason.
  EXPECT_EQ(label->text,
            "Gr\xC3\xBC\xC3\x9F"
            "e \xE2\x9C\x93 \xF0\x9F\x98\x80");
  // A narrow text is in the system code page, UTF-8 on Linux.
  platform::SetWindowTextA(label, platform::Utf8ToSystemText("C:\\B\xC3\xBC"
                                                             "cher")
                                      .c_str());
  EXPECT_EQ(label->text,
            "C:\\B\xC3\xBC"
            "cher");
  // A null text empties the window instead of being refused; a null window is what makes the call
  // return FALSE.
  platform::SetWindowTextA(label, nullptr);
  EXPECT_EQ(label->text, "");
  EXPECT_EQ(platform::SetWindowTextA(nullptr, "x"), platform::FALSE);
}

TEST_F(UiWindows, GetWindowTextCutsBetweenCharactersAndAlwaysTerminates) {
  // The sizes in the table below count on the accented character taking two bytes in the system
  // code page, so the test means nothing where it takes one.
  if (platform::Utf8ToSystemText("\xC3\xA9") != "\xC3\xA9") {
    GTEST_SKIP() << "the system code page has no character of two bytes";
  }
  HWND edit = platform::GetDlgItem(Dialog(), IDC_DESTINATION_PATH);
  platform::SetWindowTextA(edit, "abc\xC3\xA9");
  // The text is five bytes long and the size includes the terminator. Size 4 leaves room for
  // exactly "abc". Size 5 leaves four bytes, which would split the last character, so the result
  // is still "abc". Size 6 is the first to hold everything.
  const struct {
    int size;
    std::string text;
  } cases[] = {{1, ""}, {3, "ab"}, {4, "abc"}, {5, "abc"}, {6, "abc\xC3\xA9"}, {64, "abc\xC3\xA9"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    char buffer[64];
    // Filled with a visible character, so that the terminator found after the first call is one
    // the call wrote and not a zero left in the buffer.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(platform::GetWindowTextA(edit, buffer, c.size), static_cast<int>(c.text.size()));
    EXPECT_EQ(std::string(buffer), c.text);
    EXPECT_EQ(platform::GetDlgItemTextA(Dialog(), IDC_DESTINATION_PATH, buffer, c.size),
              static_cast<int>(c.text.size()));
    EXPECT_EQ(std::string(buffer), c.text);
  }
  // With a size of 0 there is no room even for a terminator, so the buffer stays as it was. A null
  // window with room in the buffer still yields an empty string.
  char untouched[2] = {'x', 'x'};
  EXPECT_EQ(platform::GetWindowTextA(edit, untouched, 0), 0);
  EXPECT_EQ(untouched[0], 'x');
  EXPECT_EQ(platform::GetWindowTextA(nullptr, untouched, 2), 0);
  EXPECT_EQ(untouched[0], '\0');
}

TEST_F(UiWindows, ADialogsControlsAreMadeOnFirstUseAndKnowTheirDialog) {
  HWND status = platform::GetDlgItem(Dialog(), IDC_STATUS_LINE);
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(platform::GetDlgItem(Dialog(), IDC_STATUS_LINE), status);
  EXPECT_NE(platform::GetDlgItem(Dialog(), IDC_PROMPT_LINE), status);
  EXPECT_EQ(status->id, IDC_STATUS_LINE);
  EXPECT_EQ(platform::GetParent(status), Dialog());
  // Which is how the run finds the Cancel button from the status line.
  EXPECT_EQ(platform::GetDlgItem(platform::GetParent(status), platform::IDCANCEL)->id,
            platform::IDCANCEL);
  // A control has no controls of its own to make.
  EXPECT_EQ(platform::GetDlgItem(status, 5), nullptr);
  EXPECT_EQ(platform::GetDlgItem(nullptr, 5), nullptr);

  // As a dialog template makes its controls up front, with their texts.
  HWND label = platform::AddControl(Dialog(), IDC_DESTINATION_LABEL, "Static");
  EXPECT_EQ(platform::GetDlgItem(Dialog(), IDC_DESTINATION_LABEL), label);
  // Adding an id that already exists gives back the existing control and keeps its text, so
  // "other" is dropped.
  EXPECT_EQ(platform::AddControl(Dialog(), IDC_DESTINATION_LABEL, "other")->text, "Static");
  EXPECT_EQ(platform::ControlText(Dialog(), IDC_DESTINATION_LABEL), "Static");
  EXPECT_EQ(platform::ControlText(Dialog(), 4242), "");
}

TEST_F(UiWindows, EnableWindowSaysWhetherTheWindowWasDisabled) {
  HWND cancel = platform::GetDlgItem(Dialog(), platform::IDCANCEL);
  EXPECT_TRUE(platform::IsWindowEnabled(cancel));
  // The result describes the state before the call: FALSE here because the button was enabled,
  // then TRUE for the repeated call, which finds it disabled.
  EXPECT_EQ(platform::EnableWindow(cancel, platform::FALSE), platform::FALSE);
  EXPECT_FALSE(platform::IsWindowEnabled(cancel));
  EXPECT_EQ(platform::EnableWindow(cancel, platform::FALSE), platform::TRUE);
  EXPECT_EQ(platform::EnableWindow(cancel, platform::TRUE), platform::TRUE);
  EXPECT_EQ(platform::EnableWindow(cancel, platform::TRUE), platform::FALSE);
  EXPECT_TRUE(platform::IsWindowEnabled(cancel));
  // Four calls but two entries: the backend is told only when the state really changes.
  EXPECT_EQ(Recorded().enabled, (std::vector<bool>{false, true}));
  EXPECT_FALSE(platform::IsWindowEnabled(nullptr));
}

TEST_F(UiWindows, SetCursorGivesBackTheCursorItReplaces) {
  const platform::HCURSOR wait = platform::LoadCursorA(nullptr, platform::IDC_WAIT);
  const platform::HCURSOR arrow = platform::LoadCursorA(nullptr, platform::IDC_ARROW);
  ASSERT_NE(wait, nullptr);
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(wait->shape, platform::CursorShape::Wait);
  EXPECT_EQ(arrow->shape, platform::CursorShape::Arrow);
  // Loading the same cursor twice gives the same handle, which is why cursors can be compared by
  // pointer here.
  EXPECT_EQ(platform::LoadCursorA(nullptr, platform::IDC_WAIT), wait);
  // The predefined cursors are found only with a null instance; asking with the application's own
  // instance gives null.
  EXPECT_EQ(platform::LoadCursorA(platform::AfxGetInstanceHandle(), platform::IDC_WAIT), nullptr);
  EXPECT_EQ(platform::LoadCursorA(nullptr, platform::MAKEINTRESOURCEA(32513)), nullptr);

  const platform::HCURSOR kept = platform::SetCursor(wait);
  // Putting the first cursor back returns the wait cursor, and the backend hears of both changes
  // in order.
  EXPECT_EQ(platform::SetCursor(kept), wait);
  EXPECT_EQ(Recorded().cursors, (std::vector<platform::HCURSOR>{wait, kept}));
}

TEST_F(UiWindows, TheApplicationIconIsSetBigAndSmall) {
  const platform::HICON icon =
      platform::LoadIconA(platform::AfxGetInstanceHandle(), platform::MAKEINTRESOURCEA(133));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->resourceId, 133u);
  EXPECT_EQ(platform::LoadIconA(nullptr, platform::MAKEINTRESOURCEA(133)), icon);
  EXPECT_EQ(platform::LoadIconA(nullptr, platform::MAKEINTRESOURCEA(128)), nullptr);
  EXPECT_EQ(platform::LoadIconA(nullptr, "IDR_MAINFRAME"), nullptr);

  const auto asParameter = reinterpret_cast<platform::LPARAM>(icon);
  EXPECT_EQ(platform::SendMessageA(Dialog(), platform::WM_SETICON, platform::ICON_BIG, asParameter),
            0);
  EXPECT_EQ(Dialog()->bigIcon, icon);
  EXPECT_EQ(Dialog()->smallIcon, nullptr);
  EXPECT_EQ(
      platform::SendMessageA(Dialog(), platform::WM_SETICON, platform::ICON_SMALL, asParameter), 0);
  // WM_SETICON answers with the icon it replaces: 0 the first time, when no small icon was set,
  // and the same icon the second time.
  EXPECT_EQ(
      platform::SendMessageA(Dialog(), platform::WM_SETICON, platform::ICON_SMALL, asParameter),
      asParameter);
  EXPECT_EQ(Dialog()->smallIcon, icon);
  EXPECT_EQ(platform::SendMessageA(Dialog(), platform::WM_ICONERASEBKGND, 0, 0), 0);
}

TEST_F(UiWindows, TheSystemMenuTakesItemsAtItsEnd) {
  const platform::HMENU menu = platform::GetSystemMenu(Dialog(), platform::FALSE);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(platform::GetSystemMenu(Dialog(), platform::FALSE), menu);
  EXPECT_TRUE(platform::AppendMenuA(menu, platform::MF_SEPARATOR, 0, nullptr));
  EXPECT_TRUE(platform::AppendMenuA(menu, platform::MF_STRING, IDM_ABOUTBOX, "&About"));
  ASSERT_EQ(menu->items.size(), 2u);
  EXPECT_EQ(menu->items[0].flags, platform::MF_SEPARATOR);
  EXPECT_EQ(menu->items[0].text, "");
  EXPECT_EQ(menu->items[1].flags, platform::MF_STRING);
  EXPECT_EQ(menu->items[1].id, static_cast<platform::UINT_PTR>(IDM_ABOUTBOX));
  EXPECT_EQ(menu->items[1].text, "&About");

  // Only the dialog has a system menu here; one of its controls gives null.
  EXPECT_EQ(platform::GetSystemMenu(platform::GetDlgItem(Dialog(), 1), platform::FALSE), nullptr);
  EXPECT_FALSE(platform::AppendMenuA(nullptr, platform::MF_STRING, 16, "x"));
  // TRUE resets the menu: the call returns null and the added items are gone. The handle obtained
  // earlier still has to be readable for the check that follows.
  EXPECT_EQ(platform::GetSystemMenu(Dialog(), platform::TRUE), nullptr);
  EXPECT_TRUE(menu->items.empty());
}

TEST_F(UiWindows, LoadStringGivesTheAboutEntryCutToTheBuffer) {
  char text[64];
  // The returned length leaves out the terminator. With a size of 7, six characters fit, which is
  // exactly "&About".
  EXPECT_EQ(platform::LoadStringA(nullptr, IDS_ABOUTBOX, text, sizeof text), 31);
  EXPECT_STREQ(text, "&About tolvanConfigInstaller...");
  EXPECT_EQ(platform::LoadStringA(nullptr, IDS_ABOUTBOX, text, 7), 6);
  EXPECT_STREQ(text, "&About");
  // An unknown id returns 0 and also clears the buffer, which still held "&About" from the call
  // before.
  EXPECT_EQ(platform::LoadStringA(nullptr, 4242, text, sizeof text), 0);
  EXPECT_STREQ(text, "");
}

TEST_F(UiWindows, PaintingHasWhatItNeeds) {
  EXPECT_FALSE(platform::IsIconic(Dialog()));
  Dialog()->iconic = true;
  EXPECT_TRUE(platform::IsIconic(Dialog()));
  EXPECT_EQ(platform::GetSystemMetrics(platform::SM_CXICON), 32);
  EXPECT_EQ(platform::GetSystemMetrics(platform::SM_CYICON), 32);

  Dialog()->width = 160;
  Dialog()->height = 24;
  // Starts with non-zero values, so that the zeros expected for left and top must have been
  // written by the call.
  platform::RECT client = {1, 2, 3, 4};
  EXPECT_TRUE(platform::GetClientRect(Dialog(), &client));
  EXPECT_EQ(client.left, 0);
  EXPECT_EQ(client.top, 0);
  EXPECT_EQ(client.right, 160);
  EXPECT_EQ(client.bottom, 24);
  EXPECT_FALSE(platform::GetClientRect(nullptr, &client));

  const platform::HICON icon = platform::LoadIconA(nullptr, platform::MAKEINTRESOURCEA(133));
  // A null device context is accepted here; it is the null icon that makes the call fail.
  EXPECT_TRUE(platform::DrawIcon(nullptr, 64, 0, icon));
  EXPECT_FALSE(platform::DrawIcon(nullptr, 64, 0, nullptr));
  platform::InitCommonControls();
}

TEST_F(UiWindows, MessageBoxesReachTheBackendInUtf8AndAreRecorded) {
  TranscriptLog log;
  EXPECT_EQ(platform::MessageBoxW(
                nullptr, L"Failure while allocating memory: 100 bytes \u2013 Gr\u00F6\u00DFe",
                L"Fatal \u00C9rror", platform::MB_TASKMODAL),
            platform::IDYES);
  EXPECT_EQ(platform::MessageBoxA(nullptr, "Not a valid destination directory", "C:\\a\\b",
                                  platform::MB_ICONWARNING),
            platform::IDYES);
  // A null text is treated as empty, while a null caption becomes "Error", as the recorded caption
  // and the last transcript line show.
  EXPECT_EQ(platform::MessageBoxA(nullptr, nullptr, nullptr, 0), platform::IDYES);
  ASSERT_EQ(Recorded().messages.size(), 3u);
  EXPECT_EQ(Recorded().messages[0].text,
            "Failure while allocating memory: 100 bytes \xE2\x80\x93 Gr\xC3\xB6\xC3\x9F"
            "e");
  EXPECT_EQ(Recorded().messages[0].caption, "Fatal \xC3\x89rror");
  EXPECT_EQ(Recorded().messages[0].style, platform::MB_TASKMODAL);
  EXPECT_EQ(Recorded().messages[2].caption, "Error");
  // The transcript writes the style as a decimal number: MB_TASKMODAL is 0x2000, hence 8192, and
  // MB_ICONWARNING is 0x30, hence 48. Backslashes in the caption are doubled by the JSON escaping.
  EXPECT_EQ(
      log.Lines(),
      (std::vector<std::string>{
          "{\"event\":\"message\",\"caption\":\"Fatal \xC3\x89rror\",\"text\":\"Failure "
          "while allocating memory: 100 bytes \xE2\x80\x93 Gr\xC3\xB6\xC3\x9F"
          "e\",\"style\":8192,\"answer\":\"yes\"}",
          R"({"event":"message","caption":"C:\\a\\b","text":"Not a valid destination directory","style":48,"answer":"yes"})",
          R"({"event":"message","caption":"Error","text":"","style":0,"answer":"yes"})"}));
}

}  // namespace
