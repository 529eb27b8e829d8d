/*
 * Runs the question dialog from creation to close. The icon is loaded before any window exists,
 * the system menu and window icons are set up once it does, and commands and paint requests are
 * then answered as they arrive. A Yes press passes through OnCommand to OnYes, which carries out
 * the whole installation inside that one call and then ends the dialog with OK.
 */
#include "app/installer_dialog.h"

#include "app/about_dialog.h"
#include "install/installation_run.h"
#include "res/resource.h"

namespace {

// Room for string 101 and any translation of it.
constexpr int kMenuTextSize = 256;

platform::LPARAM IconParameter(platform::HICON icon) {
  return reinterpret_cast<platform::LPARAM>(icon);
}

}  // namespace

InstallerDialog::InstallerDialog(platform::CWnd* parent)
    : platform::CDialog(IDD_INSTALLER_DIALOG, parent),
      m_hIcon(platform::LoadIconA(platform::AfxGetInstanceHandle(),
                                  platform::MAKEINTRESOURCEA(IDR_MAINFRAME))) {}

platform::BOOL InstallerDialog::OnInitDialog() {
  platform::CDialog::OnInitDialog();

  // FALSE asks for the window's own copy of the menu, which may be changed; TRUE would reset it to
  // the default one.
  platform::HMENU systemMenu = platform::GetSystemMenu(m_hWnd, platform::FALSE);
  if (systemMenu != nullptr) {
    // Starts empty so that the test below reads a defined value even when the load writes nothing;
    // no separator is then added either.
    char aboutText[kMenuTextSize] = "";
    platform::LoadStringA(platform::AfxGetInstanceHandle(), IDS_ABOUTBOX, aboutText, kMenuTextSize);
    if (aboutText[0] != '\0') {
      platform::AppendMenuA(systemMenu, platform::MF_SEPARATOR, 0, nullptr);
      platform::AppendMenuA(systemMenu, platform::MF_STRING, IDM_ABOUTBOX, aboutText);
    }
  }

  platform::SendMessageA(m_hWnd, platform::WM_SETICON, platform::ICON_BIG, IconParameter(m_hIcon));
  platform::SendMessageA(m_hWnd, platform::WM_SETICON, platform::ICON_SMALL,
                         IconParameter(m_hIcon));
  const platform::HICON smallIcon = platform::LoadIconA(platform::AfxGetInstanceHandle(),
                                                        platform::MAKEINTRESOURCEA(IDR_MAINFRAME));
  platform::SendMessageA(m_hWnd, platform::WM_SETICON, platform::ICON_SMALL,
                         IconParameter(smallIcon));
  return platform::TRUE;
}

void InstallerDialog::OnSysCommand(platform::UINT id, platform::LPARAM parameter) {
  if ((id & platform::SC_COMMAND_MASK) == IDM_ABOUTBOX) {
    AboutDialog about;
    about.DoModal();
  } else {
    platform::CDialog::OnSysCommand(id, parameter);
  }
}

void InstallerDialog::OnPaint() {
  if (!platform::IsIconic(m_hWnd)) {
    platform::CDialog::OnPaint();
    return;
  }
  // Created on the minimised path alone, because the default OnPaint called above does its own
  // painting.
  platform::CPaintDC paint(this);
  const platform::HDC context = paint.GetSafeHdc();
  // The background is erased first, as the icon is drawn over it.
  platform::SendMessageA(m_hWnd, platform::WM_ICONERASEBKGND,
                         reinterpret_cast<platform::WPARAM>(context), 0);
  const int iconWidth = platform::GetSystemMetrics(platform::SM_CXICON);
  const int iconHeight = platform::GetSystemMetrics(platform::SM_CYICON);
  platform::RECT client;
  platform::GetClientRect(m_hWnd, &client);
  // Adding 1 rounds an odd margin up: a client width of 37 and an icon of 32 give (37 - 32 + 1) /
  // 2 = 3.
  const int x = (client.right - client.left - iconWidth + 1) / 2;
  const int y = (client.bottom - client.top - iconHeight + 1) / 2;
  platform::DrawIcon(context, x, y, m_hIcon);
}

platform::HCURSOR InstallerDialog::OnQueryDragIcon() {
  return reinterpret_cast<platform::HCURSOR>(m_hIcon);
}

platform::BOOL InstallerDialog::OnCommand(platform::UINT id) {
  if (id == static_cast<platform::UINT>(platform::IDOK)) {
    OnYes();
    return platform::TRUE;
  }
  return platform::CDialog::OnCommand(id);
}

void InstallerDialog::OnYes() {
  if (installationRunning_) return;
  installationRunning_ = true;
  RunInstallation(platform::GetDlgItem(m_hWnd, IDC_STATUS_LINE),
                  platform::GetDlgItem(m_hWnd, IDC_PROMPT_LINE));
  // RunInstallation has returned by now, so presses need no more blocking; OnOK then makes DoModal
  // return IDOK, which the application object reads as a finished installation.
  installationRunning_ = false;
  platform::CDialog::OnOK();
}
