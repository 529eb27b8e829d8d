#include "install/destination_dialog.h"

#include <cstring>
#include <string>
#include <utility>

#include "install/installation_lookup.h"
#include "platform/ui.h"
#include "res/resource.h"

namespace {

// The whole text of control `id`: read into a buffer that grows until the text leaves
// room to spare, so that its length is known and nothing of it is dropped.
std::string ReadWholeItemText(platform::HWND dialog, int id) {
  std::string text(platform::MAX_PATH + 1, '\0');
  for (;;) {
    platform::GetDlgItemTextA(dialog, id, text.data(), static_cast<int>(text.size()));
    const std::size_t length = std::strlen(text.c_str());
    if (length + 1 < text.size()) {
      text.resize(length);
      return text;
    }
    text.assign(text.size() * 2, '\0');
  }
}

}  // namespace

destination::destination() : platform::CDialog(IDD_DESTINATION) {}

platform::BOOL destination::OnInitDialog() {
  platform::CDialog::OnInitDialog();
  const platform::HICON icon = platform::LoadIconA(platform::AfxGetInstanceHandle(),
                                                   platform::MAKEINTRESOURCEA(IDR_MAINFRAME));
  platform::SendMessageA(m_hWnd, platform::WM_SETICON, platform::ICON_SMALL,
                         reinterpret_cast<platform::LPARAM>(icon));
  accepted = 0;
  const int registered = FindRegisteredInstallation(nullptr);
  platform::SetDlgItemTextA(m_hWnd, IDC_DESTINATION_PATH, path);
  platform::SetDlgItemTextA(
      m_hWnd, IDC_DESTINATION_LABEL,
      registered == 1 ? "Previous installation was found here" : "Recommended location");
  return platform::TRUE;
}

void destination::OnOK() {
  std::string text = ReadWholeItemText(m_hWnd, IDC_DESTINATION_PATH);
  if (text.size() < sizeof path) {
    std::memcpy(path, text.c_str(), text.size() + 1);
    overlongText.clear();
  } else {
    overlongText = std::move(text);
  }
  accepted = 1;
  platform::CDialog::OnOK();
}
