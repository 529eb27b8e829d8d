// Only the device contexts of the model's paintings, as the native painting gives them.
#include "platform/win32_dialogs/win32_paint.h"

#include <memory>

#include "platform/win32_common/windows_bridge.h"
#include "platform/win32_dialogs/win32_dialog.h"
#include "platform/win32_dialogs/win32_icon.h"

namespace platform {

// What the model's HDC is in this backend: one native painting of a window.
struct DeviceContext {
  ::HWND window;
  ::PAINTSTRUCT paint;
};

namespace win32 {
namespace {

int paintsBegun = 0;

}  // namespace

HDC BeginNativePaint(HWND window) {
  ::HWND native = NativeWindowOf(window);
  if (native == nullptr) return nullptr;
  auto context = std::make_unique<DeviceContext>();
  context->window = native;
  if (::BeginPaint(native, &context->paint) == nullptr) return nullptr;
  ++paintsBegun;
  // Released by EndNativePaint, which CPaintDC calls as it goes.
  return context.release();
}

void EraseNativeIconBackground(HDC context) {
  ::SendMessageA(context->window, WM_ICONERASEBKGND, reinterpret_cast<::WPARAM>(context->paint.hdc),
                 0);
}

BOOL DrawNativeIcon(HDC context, int x, int y, HICON icon) {
  ::HICON native = NativeIcon(icon, IconSize::Big);
  return native != nullptr && ::DrawIcon(context->paint.hdc, x, y, native) != 0 ? TRUE : FALSE;
}

void EndNativePaint(HDC context) {
  const std::unique_ptr<DeviceContext> released(context);
  ::EndPaint(released->window, &released->paint);
}

int PaintsBegun() { return paintsBegun; }

}  // namespace win32
}  // namespace platform
