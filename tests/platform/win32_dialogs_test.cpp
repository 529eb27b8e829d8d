// The Win32 interface backend under the real dialog manager: texts and message boxes by the
// wide calls on NT-family systems and the narrow ones elsewhere, the ways a dialog is
// cancelled and when it is not, what a dialog gives its window (icons, system menu), its
// painting, a typed edit box, the wait cursor, and the window answering while a run holds
// the thread with the user's input held back. Each test reads what the native windows show.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/common/faults.h"
#include "platform/common/transcript.h"
#include "platform/common/window.h"
#include "platform/common/window_backend.h"
#include "platform/framework.h"
#include "platform/win32_common/windows_bridge.h"
#include "platform/win32_dialogs/win32_dialog.h"
#include "res/resource.h"
#include "tests/fixtures/transcript_events.h"

namespace {

using platform::BOOL;
using platform::UINT;

// How long a test waits for what a window should do soon; only a fault makes it wait so
// long.
constexpr auto kPatience = std::chrono::seconds(10);

// A dialog of a template, whose handlers the test gives.
class ProbeDialog final : public platform::CDialog {
 public:
  explicit ProbeDialog(UINT templateId) : platform::CDialog(templateId) {}

  std::function<void(ProbeDialog&)> onInit;
  std::function<void(ProbeDialog&)> onButtonOne;  // else the framework's OK
  std::function<void(ProbeDialog&, UINT)> onSysCommand;
  std::function<void(ProbeDialog&)> onPaint;  // else the framework's painting
  std::vector<UINT> commands;                 // the button ids that reached the dialog

  BOOL OnInitDialog() override {
    platform::CDialog::OnInitDialog();
    if (onInit) onInit(*this);
    return platform::TRUE;
  }
  BOOL OnCommand(UINT id) override {
    commands.push_back(id);
    if (id == static_cast<UINT>(platform::IDOK) && onButtonOne) {
      onButtonOne(*this);
      return platform::TRUE;
    }
    return platform::CDialog::OnCommand(id);
  }
  void OnSysCommand(UINT id, platform::LPARAM parameter) override {
    if (onSysCommand) onSysCommand(*this, id);
    platform::CDialog::OnSysCommand(id, parameter);
  }
  void OnPaint() override {
    if (onPaint) {
      onPaint(*this);
    } else {
      platform::CDialog::OnPaint();
    }
  }
  platform::HCURSOR OnQueryDragIcon() override {
    return reinterpret_cast<platform::HCURSOR>(ApplicationIcon());
  }

  ::HWND Native() const { return platform::win32::NativeWindowOf(GetSafeHwnd()); }
  ::HWND NativeControl(int id) const { return ::GetDlgItem(Native(), id); }

  static platform::HICON ApplicationIcon() {
    return platform::LoadIconA(platform::AfxGetInstanceHandle(),
                               platform::MAKEINTRESOURCEA(IDR_MAINFRAME));
  }
};

std::wstring NativeText(::HWND window) {
  wchar_t text[512] = L"";
  ::GetWindowTextW(window, text, 512);
  return text;
}

// Every test runs with the Win32 interface backend and the system's own platform
// identifier. Wine shows windows only on a display.
class Win32Dialogs : public testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "Wine's windows need DISPLAY";
    platform::UseInterface(platform::CreateWindowInterface(nullptr));
  }
  void TearDown() override {
    platform::UseInterface(nullptr);
    platform::faults::Reset();
  }
};

// A row of a table runs with the platform identifier it names; one that needs its narrow
// texts in code page 1252 is skipped on a system of another code page.
template <typename Case>
class OnTheRowsPlatform : public Win32Dialogs, public testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    Win32Dialogs::SetUp();
    if (this->IsSkipped()) return;
    const Case& row = this->GetParam();
    if (row.needsWesternCodePage && ::GetACP() != 1252) {
      GTEST_SKIP() << "the system code page is not 1252";
    }
    platform::faults::OverridePlatformId(row.platformId);
  }
};

struct TextCase {
  const char* name;
  int platformId;
  const wchar_t* text;
  const wchar_t* shown;
  bool needsWesternCodePage;  // the narrow text must be one of code page 1252
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TextCase& testCase, std::ostream* out) { *out << testCase.name; }

const TextCase kTexts[] = {
    {"wide on NT, beyond any code page", 2, L"Kopiere \u03a9 \u4e2d \u2713",
     L"Kopiere \u03a9 \u4e2d \u2713", false},
    {"narrow elsewhere, within the code page", 1, L"Gr\u00f6\u00dfe \u00e9t\u00e9",
     L"Gr\u00f6\u00dfe \u00e9t\u00e9", true},
    {"narrow elsewhere, beyond the code page", 1, L"a\u4e2db", L"a?b", true},
};

std::string TestName(const char* name) {
  std::string out;
  for (const char* p = name; *p != '\0'; ++p) {
    const char c = *p;
    out += ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) ? c : '_';
  }
  return out;
}

class Texts : public OnTheRowsPlatform<TextCase> {};

TEST_P(Texts, ReachTheControlsAndTheCaption) {
  const TextCase& c = GetParam();
  std::wstring prompt, status, caption;
  ProbeDialog dialog(IDD_INSTALLER_DIALOG);
  dialog.onInit = [&](ProbeDialog& probe) {
    platform::SetWindowTextW(platform::GetDlgItem(probe.GetSafeHwnd(), IDC_PROMPT_LINE), c.text);
    platform::SetWindowTextW(platform::GetDlgItem(probe.GetSafeHwnd(), IDC_STATUS_LINE), c.text);
    platform::SetWindowTextW(probe.GetSafeHwnd(), c.text);
    prompt = NativeText(probe.NativeControl(IDC_PROMPT_LINE));
    status = NativeText(probe.NativeControl(IDC_STATUS_LINE));
    caption = NativeText(probe.Native());
    probe.EndDialog(platform::IDOK);
  };

  EXPECT_EQ(dialog.DoModal(), platform::IDOK);

  EXPECT_EQ(prompt, c.shown);
  EXPECT_EQ(status, c.shown);
  EXPECT_EQ(caption, c.shown);
}

INSTANTIATE_TEST_SUITE_P(Table, Texts, testing::ValuesIn(kTexts),
                         [](const auto& testCase) { return TestName(testCase.param.name); });

// What a message box showed, as another thread saw it before pressing `button`.
struct SeenBox {
  std::wstring caption;
  std::wstring text;
};

// Keeps the first visible dialog-class window it is given, the way a message box is made.
::BOOL CALLBACK KeepMessageBox(::HWND window, ::LPARAM kept) {
  wchar_t kind[16] = L"";
  ::GetClassNameW(window, kind, 16);
  if (std::wstring(kind) != L"#32770" || ::IsWindowVisible(window) == 0) return 1;
  *reinterpret_cast<::HWND*>(kept) = window;
  return 0;
}

// The message box that thread `owner` shows, or null while it shows none.
::HWND MessageBoxOf(::DWORD owner) {
  ::HWND found = nullptr;
  ::EnumThreadWindows(owner, &KeepMessageBox, reinterpret_cast<::LPARAM>(&found));
  return found;
}

// Waits for the message box that this thread is about to show, reads it, and presses
// `button` in it.
std::thread AnswerBox(int button, SeenBox& seen) {
  const ::DWORD owner = ::GetCurrentThreadId();
  return std::thread([owner, button, &seen] {
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    ::HWND box = nullptr;
    while (box == nullptr && std::chrono::steady_clock::now() < giveUp) {
      box = MessageBoxOf(owner);
      if (box == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (box == nullptr) return;
    seen.caption = NativeText(box);
    // The text of a message box is its static control 0xFFFF.
    seen.text = NativeText(::GetDlgItem(box, 0xFFFF));
    ::PostMessageW(box, WM_COMMAND, static_cast<::WPARAM>(button), 0);
  });
}

struct BoxCase {
  const char* name;
  int platformId;
  const wchar_t* caption;
  const wchar_t* text;
  int pressed;
  bool needsWesternCodePage;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const BoxCase& testCase, std::ostream* out) { *out << testCase.name; }

const BoxCase kBoxes[] = {
    {"wide on NT, Yes", 2, L"Warnung \u03a9", L"Weiter \u4e2d?", platform::IDYES, false},
    {"wide on NT, No", 2, L"Warnung \u03a9", L"Weiter \u4e2d?", platform::IDNO, false},
    {"narrow elsewhere, Yes", 1, L"Gr\u00f6\u00dfe", L"\u00e9t\u00e9?", platform::IDYES, true},
};

class MessageBoxes : public OnTheRowsPlatform<BoxCase> {};

TEST_P(MessageBoxes, ShowTheTextsAndGiveTheAnswer) {
  const BoxCase& c = GetParam();
  SeenBox seen;
  std::thread answer = AnswerBox(c.pressed, seen);

  const int result = platform::MessageBoxW(nullptr, c.text, c.caption,
                                           platform::MB_YESNO | platform::MB_ICONWARNING);
  answer.join();

  EXPECT_EQ(result, c.pressed);
  EXPECT_EQ(seen.caption, c.caption);
  EXPECT_EQ(seen.text, c.text);
}

INSTANTIATE_TEST_SUITE_P(Table, MessageBoxes, testing::ValuesIn(kBoxes),
                         [](const auto& testCase) { return TestName(testCase.param.name); });

struct CancelCase {
  const char* name;
  std::function<void(::HWND dialog)> press;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const CancelCase& testCase, std::ostream* out) { *out << testCase.name; }

const CancelCase kCancels[] = {
    {"Cancel button",
     [](::HWND dialog) {
       ::PostMessageW(::GetDlgItem(dialog, platform::IDCANCEL), BM_CLICK, 0, 0);
     }},
    {"Escape", [](::HWND dialog) { ::PostMessageW(dialog, WM_KEYDOWN, VK_ESCAPE, 0); }},
    {"close box", [](::HWND dialog) { ::PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }},
};

class Cancelling : public Win32Dialogs, public testing::WithParamInterface<CancelCase> {};

TEST_P(Cancelling, EndsTheDialogWithCancel) {
  const CancelCase& c = GetParam();
  ProbeDialog dialog(IDD_DESTINATION);
  dialog.onInit = [&c](ProbeDialog& probe) { c.press(probe.Native()); };

  EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
  EXPECT_EQ(dialog.commands, std::vector<UINT>{static_cast<UINT>(platform::IDCANCEL)});
}

// With Cancel disabled, as during the copy, the same presses do nothing; OK, pressed after
// them, ends the dialog.
TEST_P(Cancelling, DoesNothingWhileCancelIsDisabled) {
  const CancelCase& c = GetParam();
  ProbeDialog dialog(IDD_DESTINATION);
  dialog.onInit = [&c](ProbeDialog& probe) {
    platform::EnableWindow(platform::GetDlgItem(probe.GetSafeHwnd(), platform::IDCANCEL),
                           platform::FALSE);
    c.press(probe.Native());
    ::PostMessageW(probe.NativeControl(platform::IDOK), BM_CLICK, 0, 0);
  };

  EXPECT_EQ(dialog.DoModal(), platform::IDOK);
  EXPECT_EQ(dialog.commands, std::vector<UINT>{static_cast<UINT>(platform::IDOK)});
}

INSTANTIATE_TEST_SUITE_P(Table, Cancelling, testing::ValuesIn(kCancels),
                         [](const auto& testCase) { return TestName(testCase.param.name); });

TEST_F(Win32Dialogs, TheDialogsMenuItemsAndIconsReachItsWindow) {
  const std::string about = "&About tolvanConfigInstaller...";
  std::vector<UINT> sysCommands;
  int items = 0;
  UINT separatorState = 0;
  UINT lastId = 0;
  std::wstring lastText;
  ::HICON bigIcon = nullptr;
  ::HICON smallIcon = nullptr;
  ::HICON dragIcon = nullptr;
  ProbeDialog dialog(IDD_INSTALLER_DIALOG);
  dialog.onInit = [&](ProbeDialog& probe) {
    platform::HMENU menu = platform::GetSystemMenu(probe.GetSafeHwnd(), platform::FALSE);
    platform::AppendMenuA(menu, platform::MF_SEPARATOR, 0, nullptr);
    platform::AppendMenuA(menu, platform::MF_STRING, IDM_ABOUTBOX, about.c_str());
    const auto icon = reinterpret_cast<platform::LPARAM>(ProbeDialog::ApplicationIcon());
    platform::SendMessageA(probe.GetSafeHwnd(), platform::WM_SETICON, platform::ICON_BIG, icon);
    platform::SendMessageA(probe.GetSafeHwnd(), platform::WM_SETICON, platform::ICON_SMALL, icon);
    ::PostMessageW(probe.Native(), WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
  };
  dialog.onSysCommand = [&](ProbeDialog& probe, UINT command) {
    sysCommands.push_back(command);
    ::HMENU menu = ::GetSystemMenu(probe.Native(), platform::FALSE);
    items = ::GetMenuItemCount(menu);
    separatorState = ::GetMenuState(menu, static_cast<UINT>(items - 2), MF_BYPOSITION);
    lastId = ::GetMenuItemID(menu, items - 1);
    wchar_t text[128] = L"";
    ::GetMenuStringW(menu, static_cast<UINT>(items - 1), text, 128, MF_BYPOSITION);
    lastText = text;
    bigIcon = reinterpret_cast<::HICON>(
        ::SendMessageW(probe.Native(), WM_GETICON, platform::ICON_BIG, 0));
    smallIcon = reinterpret_cast<::HICON>(
        ::SendMessageW(probe.Native(), WM_GETICON, platform::ICON_SMALL, 0));
    dragIcon = reinterpret_cast<::HICON>(::SendMessageW(probe.Native(), WM_QUERYDRAGICON, 0, 0));
    probe.EndDialog(platform::IDOK);
  };

  EXPECT_EQ(dialog.DoModal(), platform::IDOK);

  EXPECT_EQ(sysCommands, std::vector<UINT>{IDM_ABOUTBOX});
  ASSERT_GE(items, 2);
  EXPECT_NE(separatorState & platform::MF_SEPARATOR, 0u);
  EXPECT_EQ(lastId, static_cast<UINT>(IDM_ABOUTBOX));
  EXPECT_EQ(lastText, L"&About tolvanConfigInstaller...");
  ASSERT_NE(bigIcon, nullptr);
  ASSERT_NE(smallIcon, nullptr);
  EXPECT_EQ(dragIcon, bigIcon);
  ::ICONINFO big{};
  ::ICONINFO small{};
  ASSERT_TRUE(::GetIconInfo(bigIcon, &big));
  ASSERT_TRUE(::GetIconInfo(smallIcon, &small));
  ::BITMAP bigBits{};
  ::BITMAP smallBits{};
  ::GetObjectW(big.hbmColor, sizeof bigBits, &bigBits);
  ::GetObjectW(small.hbmColor, sizeof smallBits, &smallBits);
  EXPECT_EQ(bigBits.bmWidth, ::GetSystemMetrics(platform::SM_CXICON));
  EXPECT_EQ(smallBits.bmWidth, ::GetSystemMetrics(SM_CXSMICON));
  for (const ::ICONINFO& info : {big, small}) {
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
  }
}

// A dialog's OnPaint draws through CPaintDC into the native window: the icon's square no
// longer shows only the dialog's face colour.
TEST_F(Win32Dialogs, APaintingDrawsTheIconIntoTheWindow) {
  constexpr int kAt = 8;
  BOOL drawn = platform::FALSE;
  bool hadContext = false;
  int changedPixels = 0;
  ProbeDialog dialog(IDD_ABOUTBOX);
  dialog.onPaint = [&](ProbeDialog& probe) {
    {
      platform::CPaintDC paint(&probe);
      hadContext = paint.GetSafeHdc() != nullptr;
      platform::SendMessageA(probe.GetSafeHwnd(), platform::WM_ICONERASEBKGND,
                             reinterpret_cast<platform::WPARAM>(paint.GetSafeHdc()), 0);
      drawn = platform::DrawIcon(paint.GetSafeHdc(), kAt, kAt, ProbeDialog::ApplicationIcon());
    }
    ::HDC screen = ::GetDC(probe.Native());
    const ::COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    for (int y = kAt; y < kAt + 32; ++y) {
      for (int x = kAt; x < kAt + 32; ++x) {
        if (::GetPixel(screen, x, y) != face) ++changedPixels;
      }
    }
    ::ReleaseDC(probe.Native(), screen);
    probe.EndDialog(platform::IDOK);
  };

  EXPECT_EQ(dialog.DoModal(), platform::IDOK);

  EXPECT_TRUE(hadContext);
  EXPECT_TRUE(drawn);
  EXPECT_GT(changedPixels, 32 * 32 / 4);
}

TEST_F(Win32Dialogs, TypingInTheEditBoxReachesTheDialog) {
  const std::wstring typed = L"D:\\Program Files\\\u03a9";
  std::string read;
  ProbeDialog dialog(IDD_DESTINATION);
  dialog.onInit = [&](ProbeDialog& probe) {
    platform::SetDlgItemTextA(probe.GetSafeHwnd(), IDC_DESTINATION_PATH, "C:\\kelvo");
    ::HWND edit = probe.NativeControl(IDC_DESTINATION_PATH);
    ::PostMessageW(edit, EM_SETSEL, 0, -1);
    for (wchar_t c : typed) ::PostMessageW(edit, WM_CHAR, c, 0);
    ::PostMessageW(probe.NativeControl(platform::IDOK), BM_CLICK, 0, 0);
  };
  dialog.onButtonOne = [&](ProbeDialog& probe) {
    read = platform::ControlText(probe.GetSafeHwnd(), IDC_DESTINATION_PATH);
    probe.OnOK();
  };

  EXPECT_EQ(dialog.DoModal(), platform::IDOK);

  EXPECT_EQ(read, "D:\\Program Files\\\xce\xa9");
}

// The cursor a window is about to set as the mouse moves over it.
::HCURSOR CursorAfterMouseMove(::HWND window) {
  ::SendMessageW(window, WM_SETCURSOR, reinterpret_cast<::WPARAM>(window),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  return ::GetCursor();
}

// The wait cursor of a scan stays while the mouse moves over the window, and the arrow
// comes back once the program puts it back.
TEST_F(Win32Dialogs, TheWaitCursorStaysUntilTheProgramPutsTheArrowBack) {
  ::HCURSOR during = nullptr;
  ::HCURSOR after = nullptr;
  ProbeDialog dialog(IDD_INSTALLER_DIALOG);
  dialog.onInit = [&](ProbeDialog& probe) {
    const platform::HCURSOR kept =
        platform::SetCursor(platform::LoadCursorA(nullptr, platform::IDC_WAIT));
    during = CursorAfterMouseMove(probe.Native());
    platform::SetCursor(kept);
    after = CursorAfterMouseMove(probe.Native());
    probe.EndDialog(platform::IDOK);
  };

  EXPECT_EQ(dialog.DoModal(), platform::IDOK);

  EXPECT_EQ(during, ::LoadCursorA(nullptr, platform::IDC_WAIT));
  EXPECT_EQ(after, ::LoadCursorA(nullptr, platform::IDC_ARROW));
}

std::atomic<bool> timerFired{false};

void CALLBACK NoteTimer(::HWND, UINT, ::UINT_PTR, ::DWORD) { timerFired = true; }

// During a run (Yes pressed), a scan's steps keep the window answering: timers fire and
// another thread's message is answered. A close request, Escape and a button pressed
// meanwhile do not reach the dialog, then or later, and the user's mouse leaves the
// buttons as they were.
TEST_F(Win32Dialogs, DuringARunTheWindowAnswersButTakesNoInput) {
  timerFired = false;
  std::atomic<bool> answered{false};
  std::thread other;
  std::vector<UINT> sysCommands;
  ::LRESULT cancelState = 0;
  ::HWND captured = nullptr;
  ProbeDialog dialog(IDD_INSTALLER_DIALOG);
  dialog.onInit = [](ProbeDialog& probe) {
    ::PostMessageW(probe.NativeControl(platform::IDOK), BM_CLICK, 0, 0);
  };
  dialog.onSysCommand = [&](ProbeDialog&, UINT command) { sysCommands.push_back(command); };
  dialog.onButtonOne = [&](ProbeDialog& probe) {
    ::HWND native = probe.Native();
    ::HWND cancel = probe.NativeControl(platform::IDCANCEL);
    ::PostMessageW(native, WM_SYSCOMMAND, SC_CLOSE, 0);
    ::PostMessageW(native, WM_KEYDOWN, VK_ESCAPE, 0);
    ::PostMessageW(cancel, BM_CLICK, 0, 0);
    // Pressed and not yet released, as a user holds the mouse button.
    ::PostMessageW(cancel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::SetTimer(native, 1, 10, &NoteTimer);
    other = std::thread([native, &answered] {
      ::DWORD_PTR result = 0;
      answered = ::SendMessageTimeoutW(native, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result) != 0;
    });
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    platform::WIN32_FIND_DATAA found;
    while (!(timerFired && answered) && std::chrono::steady_clock::now() < giveUp) {
      const platform::HANDLE search = platform::FindFirstFileA("C:\\windows\\*", &found);
      if (search != platform::INVALID_HANDLE_VALUE) platform::FindClose(search);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::KillTimer(native, 1);
    other.join();
    cancelState = ::SendMessageW(cancel, BM_GETSTATE, 0, 0);
    captured = ::GetCapture();
    probe.OnOK();
  };

  EXPECT_EQ(dialog.DoModal(), platform::IDOK);

  EXPECT_TRUE(timerFired);
  EXPECT_TRUE(answered);
  EXPECT_EQ(dialog.commands, std::vector<UINT>{static_cast<UINT>(platform::IDOK)});
  EXPECT_TRUE(sysCommands.empty());
  EXPECT_EQ(cancelState & BST_PUSHED, 0);
  EXPECT_EQ(captured, nullptr);
}

// A transcript in a file of its own in the temporary folder, open while the object lives.
class TemporaryTranscript {
 public:
  TemporaryTranscript() {
    char folder[platform::MAX_PATH + 1] = "";
    EXPECT_NE(::GetTempPathA(sizeof folder, folder), 0u);
    EXPECT_NE(::GetTempFileNameA(folder, "tci", 0, path_), 0u);
    EXPECT_TRUE(platform::transcript::Open(path_));
  }
  ~TemporaryTranscript() {
    platform::transcript::Close();
    ::DeleteFileA(path_);
  }
  TemporaryTranscript(const TemporaryTranscript&) = delete;
  TemporaryTranscript& operator=(const TemporaryTranscript&) = delete;

  // The lines written so far, without their times.
  std::vector<std::string> Lines() const { return fixtures::ReadTranscriptLines(path_); }

 private:
  char path_[platform::MAX_PATH + 1] = "";
};

TEST_F(Win32Dialogs, ADialogWithoutTemplateIsCancelledUnanswered) {
  const TemporaryTranscript log;
  ProbeDialog dialog(999);
  bool initialised = false;
  dialog.onInit = [&](ProbeDialog&) { initialised = true; };

  EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);

  EXPECT_FALSE(initialised);
  EXPECT_EQ(log.Lines(),
            std::vector<std::string>{R"({"event":"dialog","name":"999","answer":"none"})"});
}

// The click on Yes is recorded before its handler runs the installation; the clicks the
// run holds back record nothing more.
TEST_F(Win32Dialogs, TheClickOnYesIsRecordedBeforeItsHandlerRuns) {
  const TemporaryTranscript log;
  std::vector<std::string> linesInHandler;
  ProbeDialog dialog(IDD_INSTALLER_DIALOG);
  dialog.onInit = [](ProbeDialog& probe) {
    ::PostMessageW(probe.NativeControl(platform::IDOK), BM_CLICK, 0, 0);
  };
  dialog.onButtonOne = [&](ProbeDialog& probe) {
    linesInHandler = log.Lines();
    ::PostMessageW(probe.NativeControl(platform::IDOK), BM_CLICK, 0, 0);
    platform::WIN32_FIND_DATAA found;
    const platform::HANDLE search = platform::FindFirstFileA("C:\\windows\\*", &found);
    if (search != platform::INVALID_HANDLE_VALUE) platform::FindClose(search);
    probe.OnOK();
  };

  EXPECT_EQ(dialog.DoModal(), platform::IDOK);

  const std::string yes = R"({"event":"dialog","name":"installer","answer":"yes"})";
  EXPECT_EQ(linesInHandler, std::vector<std::string>{yes});
  EXPECT_EQ(log.Lines(), std::vector<std::string>{yes});
}

}  // namespace
