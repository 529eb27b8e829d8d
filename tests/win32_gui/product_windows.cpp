// The program under test seen from outside: its process, its top-level windows and the
// messages that read and drive its controls.
#include "tests/win32_gui/product_windows.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace gui {
namespace {

// How long a window may take to come or go, and how often it is looked for meanwhile.
constexpr DWORD kWaitMilliseconds = 15000;
constexpr DWORD kPollMilliseconds = 50;

// The run that Abort ends, if one is under way.
HANDLE runningProduct = nullptr;

struct WindowQuery {
  DWORD processId;
  const char* windowClass;
  const char* caption;
  HWND found;
};

// EnumWindows' callback: stops at the first visible window that answers the query.
BOOL CALLBACK MatchWindow(HWND window, LPARAM parameter) {
  auto* query = reinterpret_cast<WindowQuery*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != query->processId || !IsWindowVisible(window)) return platform::TRUE;
  if (ClassName(window) != query->windowClass) return platform::TRUE;
  if (query->caption != nullptr && WindowText(window) != query->caption) return platform::TRUE;
  query->found = window;
  return platform::FALSE;
}

// EnumWindows' callback: lists the process's visible windows as class and caption.
BOOL CALLBACK ListWindow(HWND window, LPARAM parameter) {
  auto* query = reinterpret_cast<std::pair<DWORD, std::string>*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == query->first && IsWindowVisible(window)) {
    query->second += " " + ClassName(window) + " '" + WindowText(window) + "'";
    // A message box says what it is about in its text.
    if (HWND text = GetDlgItem(window, kMessageBoxTextId)) {
      query->second += " saying '" + WindowText(text) + "'";
    }
  }
  return platform::TRUE;
}

}  // namespace

void Abort(const std::string& why) {
  std::printf("FAIL: %s\n", why.c_str());
  std::fflush(stdout);
  if (runningProduct != nullptr) TerminateProcess(runningProduct, 1);
  std::exit(1);
}

ProductRun::ProductRun(const std::string& commandLine) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, platform::FALSE, 0, nullptr, nullptr,
                      &startup, &process_)) {
    Abort("cannot start " + commandLine + ": error " + std::to_string(GetLastError()));
  }
  runningProduct = process_.hProcess;
  WaitForInputIdle(process_.hProcess, kWaitMilliseconds);
}

ProductRun::~ProductRun() {
  if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_.hProcess, 1);
  }
  runningProduct = nullptr;
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

HWND ProductRun::FindWindowNow(const char* windowClass, const char* caption) const {
  WindowQuery query{process_.dwProcessId, windowClass, caption, nullptr};
  EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&query));
  return query.found;
}

HWND ProductRun::WaitForWindow(const char* windowClass, const char* caption,
                               const std::string& what) const {
  for (DWORD waited = 0; waited < kWaitMilliseconds; waited += kPollMilliseconds) {
    if (HWND window = FindWindowNow(windowClass, caption)) {
      // Shown is not yet ready: the window's thread must be back in its message loop.
      WaitForInputIdle(process_.hProcess, kWaitMilliseconds);
      return window;
    }
    if (WaitForSingleObject(process_.hProcess, kPollMilliseconds) == WAIT_OBJECT_0) {
      DWORD code = 0;
      GetExitCodeProcess(process_.hProcess, &code);
      Abort("the program ended (exit code " + std::to_string(code) + ") without showing " + what);
    }
  }
  std::pair<DWORD, std::string> shown{process_.dwProcessId, ""};
  EnumWindows(ListWindow, reinterpret_cast<LPARAM>(&shown));
  Abort(what + " did not appear; the program shows:" + shown.second);
}

void ProductRun::WaitUntilGone(HWND window, const std::string& what) const {
  for (DWORD waited = 0; waited < kWaitMilliseconds; waited += kPollMilliseconds) {
    if (!IsWindow(window) || !IsWindowVisible(window)) return;
    Sleep(kPollMilliseconds);
  }
  Abort(what + " did not close");
}

DWORD ProductRun::WaitForExit() const {
  if (WaitForSingleObject(process_.hProcess, kWaitMilliseconds) != WAIT_OBJECT_0) {
    Abort("the program did not end");
  }
  DWORD code = 0;
  GetExitCodeProcess(process_.hProcess, &code);
  return code;
}

std::string WindowText(HWND window) {
  char text[4096] = {};
  DWORD_PTR length = 0;
  // A window of the program that does not answer within this is hung, as a user sees it.
  constexpr UINT kAnswerMilliseconds = 5000;
  if (!SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                           SMTO_ABORTIFHUNG, kAnswerMilliseconds, &length) &&
      IsWindow(window)) {
    Abort("a window of class " + ClassName(window) + " does not answer");
  }
  // A window that went meanwhile shows nothing.
  return text;
}

std::string ClassName(HWND window) {
  char name[256] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

HWND Control(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) {
    Abort("'" + WindowText(dialog) + "' has no control " + std::to_string(id));
  }
  return control;
}

std::vector<HWND> ChildControls(HWND dialog) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  return children;
}

void Click(HWND dialog, int id) {
  HWND button = Control(dialog, id);
  // A user can click only once the dialog takes input again, as when a box above it closed.
  for (DWORD waited = 0; !IsWindowEnabled(dialog) || !IsWindowEnabled(button);
       waited += kPollMilliseconds) {
    if (waited >= kWaitMilliseconds) Abort("'" + WindowText(dialog) + "' stays disabled");
    Sleep(kPollMilliseconds);
  }
  PostMessageA(button, BM_CLICK, 0, 0);
}

void TypeInto(HWND edit, const std::string& text) {
  SendMessageA(edit, EM_SETSEL, 0, -1);
  for (unsigned char character : text) SendMessageA(edit, WM_CHAR, character, 1);
}

HWND FocusOf(HWND dialog) {
  GUITHREADINFO thread{};
  thread.cbSize = sizeof thread;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &thread) ||
      thread.hwndFocus == nullptr) {
    return dialog;
  }
  return thread.hwndFocus;
}

void PressKey(HWND window, UINT virtualKey) {
  PostMessageA(window, WM_KEYDOWN, virtualKey, 1);
  PostMessageA(window, WM_KEYUP, virtualKey, static_cast<LPARAM>(0xC0000001u));
}

void ShowFullyPainted(HWND window) {
  SetForegroundWindow(window);
  // Activation reaches the window's thread through its queue; the caption shows it then.
  for (DWORD waited = 0; GetForegroundWindow() != window && waited < 1000;
       waited += kPollMilliseconds) {
    Sleep(kPollMilliseconds);
  }
  RedrawWindow(window, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
  // The X server shows what Wine drew a moment later.
  Sleep(300);
}

}  // namespace gui
