// Our small dialog-application framework: one application object whose start-up routine
// runs once, modal dialogs built from a template number, and the device context a dialog
// paints in. DoModal disables the owner while the dialog runs, hands the dialog to the
// interface backend, and records the dialog's answer in the transcript, as its button is
// pressed or else as it ends; the backend decides how it is shown or answered.
#pragma once

#include <string>

#include "platform/ui.h"

namespace platform {

class CWnd {
 public:
  virtual ~CWnd() = default;
  HWND GetSafeHwnd() const { return m_hWnd; }

  HWND m_hWnd = nullptr;
};

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);
  ~CDialog() override;
  CDialog(const CDialog&) = delete;
  CDialog& operator=(const CDialog&) = delete;

  UINT TemplateId() const { return templateId_; }

  // Runs the dialog until it ends; IDOK or IDCANCEL (or what EndDialog was given).
  INT_PTR DoModal();

  // The framework's own initialisation; overrides call it first.
  virtual BOOL OnInitDialog();
  // The framework's OK (UpdateData, then EndDialog(IDOK)) and Cancel (EndDialog(IDCANCEL)).
  virtual void OnOK();
  virtual void OnCancel();
  // A button was clicked: 1 goes to OnOK, 2 to OnCancel. Returns FALSE for an id that
  // has no handler.
  virtual BOOL OnCommand(UINT id);
  // A system-menu command; the default does nothing beyond what the backend does itself.
  virtual void OnSysCommand(UINT id, LPARAM parameter);
  virtual void OnPaint();
  virtual HCURSOR OnQueryDragIcon();
  virtual BOOL UpdateData(BOOL saveAndValidate = TRUE);

  // A button of the dialog was pressed, as every backend reports a click: the first press
  // of OK (Yes) or Cancel since DoModal began records the dialog's answer at once, before
  // its handler runs (the installer dialog's Yes runs the whole installation first); then
  // the id goes to OnCommand, whose result this returns.
  BOOL PressButton(UINT id);

  void EndDialog(INT_PTR result);
  bool HasEnded() const { return ended_; }
  INT_PTR Result() const { return result_; }

  // Called by a backend once the dialog's window exists: runs OnInitDialog and notes the
  // texts the transcript reports.
  BOOL InitialiseForBackend();

 private:
  // Records the dialog's answer in the transcript, once a run of DoModal.
  void RecordAnswer(INT_PTR result, bool answered);

  UINT templateId_;
  CWnd* parent_;
  bool ended_ = false;
  bool answerRecorded_ = false;
  INT_PTR result_ = IDCANCEL;
  // The destination text shown when the dialog opened, UTF-8, for the transcript.
  std::string proposed_;
};

// The device context of a window's painting, as an OnPaint handler takes it: the painting
// begins when it is made and ends when it goes. Its context is null where the interface
// backend paints the window by itself.
class CPaintDC {
 public:
  explicit CPaintDC(CWnd* window);
  ~CPaintDC();
  CPaintDC(const CPaintDC&) = delete;
  CPaintDC& operator=(const CPaintDC&) = delete;

  HDC GetSafeHdc() const { return context_; }

 private:
  HDC context_;
};

class CWinApp {
 public:
  explicit CWinApp(const char* appName = nullptr);
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  // The start-up routine; returning FALSE ends the program without a message loop.
  virtual BOOL InitInstance();

  CWnd* m_pMainWnd = nullptr;
};

// The one application object, registered by its constructor.
CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
void AfxEnableControlContainer();

// Calls the application object's InitInstance once; returns the exit status the
// framework gives the normal end.
int RunApplication();

}  // namespace platform
