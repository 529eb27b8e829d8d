// What an interface backend implements: showing (or answering) message boxes and modal
// dialogs, and rendering the platform layer's windows. One backend is chosen at start-up.
// Texts here are UTF-8; the common layer converts and records them before calling in.
#pragma once

#include <memory>
#include <string>

#include "platform/framework.h"
#include "platform/ui.h"

namespace platform {

struct Outcome {
  INT_PTR result;  // IDOK, IDCANCEL, IDYES, IDNO
  bool answered;   // false when no answer was to be had and the safe one was taken
};

class InterfaceBackend {
 public:
  virtual ~InterfaceBackend() = default;

  // True for the backends that need no display and answer for the user.
  virtual bool IsScripted() const = 0;

  virtual Outcome ShowMessage(const std::string& text, const std::string& caption, UINT style) = 0;
  // Shows (or answers) the dialog whose window DoModal has made: calls
  // dialog.InitialiseForBackend(), and returns once dialog.HasEnded().
  virtual Outcome RunModal(CDialog& dialog) = 0;

  // Rendering hooks; the scripted backend draws nothing.
  virtual void WindowTextChanged(HWND window) { (void)window; }
  // Whether a text set on `window` is shown (or followed) by the backend; a backend that
  // does not say shows every one.
  virtual bool ShowsText(HWND window) const {
    (void)window;
    return true;
  }
  virtual void WindowEnabledChanged(HWND window) { (void)window; }
  virtual void CursorChanged(HCURSOR cursor) { (void)cursor; }
  virtual void DialogEnded(CDialog& dialog) { (void)dialog; }

  // Painting by a dialog's OnPaint (CPaintDC): the device context the painting of `window`
  // begins with, null where the backend paints its windows by itself (nothing is then drawn
  // through one); the erase of the icon's background and the icon drawn in such a context;
  // the end of the painting.
  virtual HDC BeginPaint(HWND window) {
    (void)window;
    return nullptr;
  }
  virtual void EraseIconBackground(HDC context) { (void)context; }
  virtual BOOL DrawIcon(HDC context, int x, int y, HICON icon) {
    (void)context, (void)x, (void)y, (void)icon;
    return FALSE;
  }
  virtual void EndPaint(HDC context) { (void)context; }
};

// The word the transcript gives a message box's outcome: "ok", "yes", "no", or "none"
// when it was not answered.
const char* MessageAnswer(const Outcome& outcome);

// Installs the backend used from now on; the scripted one with no answers is the default,
// and null brings it back.
void UseInterface(std::unique_ptr<InterfaceBackend> backend);
InterfaceBackend& Interface();

}  // namespace platform
