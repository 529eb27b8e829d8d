// Only the wide and narrow forms of the interface backend's calls that carry text.
#include "platform/win32_dialogs/win32_text.h"

#include "platform/system.h"
#include "platform/win32_common/win32_utf16.h"

namespace platform::win32 {
namespace {

// The module whose resources hold the dialog templates: the program itself.
::HINSTANCE ProgramModule() { return ::GetModuleHandleA(nullptr); }

}  // namespace

bool UsesWideCalls() {
  OSVERSIONINFOA info{};
  // The size must be set before the query, which uses it to recognise the record: five 4-byte
  // fields and 128 characters, 148 bytes. A failed query counts as no NT family, so the narrow
  // calls are used.
  info.dwOSVersionInfoSize = sizeof info;
  return GetVersionExA(&info) != FALSE && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

void SetNativeText(::HWND window, const std::string& text) {
  if (UsesWideCalls()) {
    ::SetWindowTextW(window, win32WideOf(CP_UTF8, text).c_str());
  } else {
    ::SetWindowTextA(window, Utf8ToSystemText(text).c_str());
  }
}

std::string NativeText(::HWND window) {
  if (UsesWideCalls()) {
    std::wstring wide(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    wide.resize(static_cast<std::size_t>(
        ::GetWindowTextW(window, wide.data(), static_cast<int>(wide.size()))));
    return win32NarrowOf(CP_UTF8, wide);
  }
  std::string narrow(static_cast<std::size_t>(::GetWindowTextLengthA(window)) + 1, '\0');
  narrow.resize(static_cast<std::size_t>(
      ::GetWindowTextA(window, narrow.data(), static_cast<int>(narrow.size()))));
  return SystemTextToUtf8(narrow);
}

int ShowNativeMessageBox(const std::string& text, const std::string& caption, UINT style) {
  if (UsesWideCalls()) {
    return ::MessageBoxW(nullptr, win32WideOf(CP_UTF8, text).c_str(),
                         win32WideOf(CP_UTF8, caption).c_str(), style);
  }
  return ::MessageBoxA(nullptr, Utf8ToSystemText(text).c_str(), Utf8ToSystemText(caption).c_str(),
                       style);
}

void AppendNativeMenuItem(::HMENU menu, UINT flags, UINT_PTR id, const std::string& text) {
  if ((flags & MF_SEPARATOR) != 0) {
    ::AppendMenuA(menu, flags, id, nullptr);
  } else if (UsesWideCalls()) {
    ::AppendMenuW(menu, flags, id, win32WideOf(CP_UTF8, text).c_str());
  } else {
    ::AppendMenuA(menu, flags, id, Utf8ToSystemText(text).c_str());
  }
}

::INT_PTR RunNativeDialog(UINT templateId, ::HWND owner, DLGPROC procedure, ::LPARAM parameter) {
  // Returns only once the dialog has ended or could not be made. The template number travels in
  // the name argument, so it must fit in 16 bits.
  if (UsesWideCalls()) {
    return ::DialogBoxParamW(ProgramModule(), MAKEINTRESOURCEW(templateId), owner, procedure,
                             parameter);
  }
  return ::DialogBoxParamA(ProgramModule(), MAKEINTRESOURCEA(templateId), owner, procedure,
                           parameter);
}

}  // namespace platform::win32
