#include "install/destination_dialog.h"

#include <cstring>
#include <string>
#include <utility>

#include "install/installation_lookup.h"
#include "platform/ui.h"
#include "res/resource.h"

namespace {

// The text of control `id` as a buffer with `room` characters and the terminator
// receives it, possibly cut.
std::string ReadItemText(platform::HWND dialog, int id, std::size_t room) {
  std::string text(room + 1, '\0');
  platform::GetDlgItemTextA(dialog, id, text.data(), static_cast<int>(text.size()));
  text.resize(std::strlen(text.c_str()));
  return text;
}

// The whole text of control `id`: read with ever more room until more room brings
// nothing more. The length alone cannot tell, since a cut never splits a character and
// may leave room unused.
std::string ReadWholeItemText(platform::HWND dialog, int id) {
  std::size_t room = platform::MAX_PATH;
  std::string text = ReadItemText(dialog, id, room);
  for (;;) {
    room *= 2;
    std::string more = ReadItemText(dialog, id, room);
    if (more == text) return text;
    text = std::move(more);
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
