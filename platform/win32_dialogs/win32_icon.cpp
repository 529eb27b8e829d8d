// Only the loading of the program's icon group from its resources, in the system's sizes.
#include "platform/win32_dialogs/win32_icon.h"

#include "platform/framework.h"
#include "res/resource.h"

namespace platform::win32 {
namespace {

// The image of group 133 that fits the size the system asks for.
::HICON LoadApplicationIcon(IconSize size) {
  const bool big = size == IconSize::Big;
  const int width = ::GetSystemMetrics(big ? SM_CXICON : SM_CXSMICON);
  const int height = ::GetSystemMetrics(big ? SM_CYICON : SM_CYSMICON);
  return static_cast<::HICON>(::LoadImageA(::GetModuleHandleA(nullptr),
                                           MAKEINTRESOURCEA(IDR_MAINFRAME), IMAGE_ICON, width,
                                           height, LR_DEFAULTCOLOR));
}

}  // namespace

// Compared by handle, never read: a handler may give any handle where an icon is asked for.
::HICON NativeIcon(HICON icon, IconSize size) {
  if (icon == nullptr ||
      icon != LoadIconA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME))) {
    return nullptr;
  }
  static const ::HICON bigIcon = LoadApplicationIcon(IconSize::Big);
  static const ::HICON smallIcon = LoadApplicationIcon(IconSize::Small);
  return size == IconSize::Big ? bigIcon : smallIcon;
}

}  // namespace platform::win32
