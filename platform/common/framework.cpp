// The dialog framework: the one application object, and modal dialogs whose runs the
// interface backend shows or answers and the transcript records.
#include "platform/framework.h"

#include <memory>
#include <string>

#include "platform/common/interface_backend.h"
#include "platform/common/transcript.h"
#include "platform/common/window.h"
#include "res/dialog_templates.h"
#include "res/resource.h"

namespace platform {
namespace {

CWinApp* theApplication = nullptr;

// What AfxGetInstanceHandle hands out: the program has one module, and only its identity
// matters.
char instanceToken;

std::string DialogName(UINT templateId) {
  switch (templateId) {
    case IDD_INSTALLER_DIALOG:
      return "installer";
    case IDD_DESTINATION:
      return "destination";
    case IDD_ABOUTBOX:
      return "about";
    default:
      return std::to_string(templateId);
  }
}

// The installer dialog's OK button reads Yes, so its OK is recorded as "yes".
std::string DialogAnswer(UINT templateId, INT_PTR result, bool answered) {
  if (!answered) return "none";
  if (result != IDOK) return "cancel";
  return templateId == IDD_INSTALLER_DIALOG ? "yes" : "ok";
}

// The parent's window; with no parent, the application's main window unless that is the
// dialog itself.
HWND OwnerWindow(const CWnd* dialog, const CWnd* parent) {
  if (parent != nullptr) return parent->m_hWnd;
  const CWinApp* application = AfxGetApp();
  if (application == nullptr || application->m_pMainWnd == dialog ||
      application->m_pMainWnd == nullptr) {
    return nullptr;
  }
  return application->m_pMainWnd->m_hWnd;
}

// Every control of the dialog's template that has an id, with its initial text, so that
// the dialog's code and every backend find them from the start.
void AddTemplateControls(HWND dialog, UINT templateId) {
  const resources::DialogTemplate* dialogTemplate = resources::FindDialog(templateId);
  if (dialogTemplate == nullptr) return;
  for (std::size_t index = 0; index < dialogTemplate->controlCount; ++index) {
    const resources::ControlTemplate& control = dialogTemplate->controls[index];
    if (control.id != -1) AddControl(dialog, control.id, control.text);
  }
}

}  // namespace

CDialog::CDialog(UINT templateId, CWnd* parent) : templateId_(templateId), parent_(parent) {}

CDialog::~CDialog() = default;

// Disables the owner, makes the dialog's window with the controls of its template, lets
// the backend run the dialog, records its end unless a press recorded its answer before,
// then enables the owner again and destroys the window. A dialog that ended before runs
// afresh.
INT_PTR CDialog::DoModal() {
  ended_ = false;
  answerRecorded_ = false;
  result_ = IDCANCEL;
  proposed_.clear();
  HWND owner = OwnerWindow(this, parent_);
  // An owner that an outer dialog has disabled already stays disabled afterwards.
  const bool disablesOwner = owner != nullptr && IsWindowEnabled(owner);
  if (disablesOwner) EnableWindow(owner, FALSE);

  std::unique_ptr<Window> window = CreateDialogWindow(this, owner);
  m_hWnd = window.get();
  AddTemplateControls(m_hWnd, templateId_);
  const Outcome outcome = Interface().RunModal(*this);
  if (!answerRecorded_) RecordAnswer(result_, outcome.answered);

  if (disablesOwner) EnableWindow(owner, TRUE);
  m_hWnd = nullptr;
  return result_;
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (UpdateData(TRUE)) EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::OnCommand(UINT id) {
  switch (id) {
    case IDOK:
      OnOK();
      return TRUE;
    case IDCANCEL:
      OnCancel();
      return TRUE;
    default:
      return FALSE;
  }
}

void CDialog::OnSysCommand(UINT, LPARAM) {}

void CDialog::OnPaint() {}

HCURSOR CDialog::OnQueryDragIcon() { return nullptr; }

// No dialog of the framework has data to exchange; the program's dialogs read their
// controls themselves.
BOOL CDialog::UpdateData(BOOL) { return TRUE; }

void CDialog::RecordAnswer(INT_PTR result, bool answered) {
  answerRecorded_ = true;
  transcript::DialogEnd end;
  end.name = DialogName(templateId_);
  end.answer = DialogAnswer(templateId_, result, answered);
  if (templateId_ == IDD_DESTINATION) {
    end.destination = true;
    end.label = ControlText(m_hWnd, IDC_DESTINATION_LABEL);
    end.proposed = proposed_;
    end.hasAccepted = end.answer == "ok";
    if (end.hasAccepted) end.accepted = ControlText(m_hWnd, IDC_DESTINATION_PATH);
  }
  transcript::Dialog(end);
}

BOOL CDialog::PressButton(UINT id) {
  const bool answers = id == static_cast<UINT>(IDOK) || id == static_cast<UINT>(IDCANCEL);
  if (answers && !answerRecorded_ && !ended_) RecordAnswer(static_cast<INT_PTR>(id), true);
  return OnCommand(id);
}

void CDialog::EndDialog(INT_PTR result) {
  ended_ = true;
  result_ = result;
  Interface().DialogEnded(*this);
}

// The destination dialog's proposal is the edit box's text once it is initialised.
BOOL CDialog::InitialiseForBackend() {
  const BOOL result = OnInitDialog();
  if (templateId_ == IDD_DESTINATION) proposed_ = ControlText(m_hWnd, IDC_DESTINATION_PATH);
  return result;
}

CPaintDC::CPaintDC(CWnd* window) : context_(Interface().BeginPaint(window->GetSafeHwnd())) {}

CPaintDC::~CPaintDC() {
  if (context_ != nullptr) Interface().EndPaint(context_);
}

CWinApp::CWinApp(const char*) { theApplication = this; }

CWinApp::~CWinApp() {
  if (theApplication == this) theApplication = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

CWinApp* AfxGetApp() { return theApplication; }

HINSTANCE AfxGetInstanceHandle() { return &instanceToken; }

// Controls are hosted by every backend as they are.
void AfxEnableControlContainer() {}

int RunApplication() {
  if (theApplication != nullptr) theApplication->InitInstance();
  return 0;
}

}  // namespace platform
