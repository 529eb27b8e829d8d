// Measuring texts as the standard controls lay them out: DrawText with the flags each kind
// of control draws with, in a device context holding the control's font.
#include "tests/win32_gui/text_fit.h"

#include <cstdio>

#include "tests/win32_gui/product_windows.h"

namespace gui {
namespace {

// A device context of the screen with `font` selected, released when it goes.
class MeasuringContext {
 public:
  explicit MeasuringContext(HFONT font)
      : context_(GetDC(nullptr)), previous_(SelectObject(context_, font)) {}
  ~MeasuringContext() {
    SelectObject(context_, previous_);
    ReleaseDC(nullptr, context_);
  }
  MeasuringContext(const MeasuringContext&) = delete;
  MeasuringContext& operator=(const MeasuringContext&) = delete;
  HDC Get() const { return context_; }

 private:
  HDC context_;
  HGDIOBJ previous_;
};

// The DrawText flags a control of this class and style lays its text out with, or -1 for a
// control that shows no text of its own (an icon, a frame, a check box's own box).
long long LayoutFlags(const std::string& windowClass, LONG style) {
  if (windowClass == "Static") {
    const UINT prefix = (style & SS_NOPREFIX) != 0 ? DT_NOPREFIX : 0;
    switch (style & SS_TYPEMASK) {
      case SS_LEFT:
      case SS_CENTER:
      case SS_RIGHT:
        return DT_WORDBREAK | DT_EXPANDTABS | prefix;
      case SS_LEFTNOWORDWRAP:
      case SS_SIMPLE:
        return DT_SINGLELINE | DT_EXPANDTABS | prefix;
      default:
        return -1;
    }
  }
  if (windowClass == "Button") {
    const LONG type = style & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON ? DT_SINGLELINE : -1;
  }
  return -1;
}

// The room a control leaves its text: a push button draws its frame and focus rectangle
// inside its client area.
RECT TextRoom(const std::string& windowClass, HWND control) {
  RECT room{};
  GetClientRect(control, &room);
  if (windowClass == "Button") {
    InflateRect(&room, -2 * GetSystemMetrics(SM_CXEDGE), -2 * GetSystemMetrics(SM_CYEDGE));
  }
  return room;
}

ClippedText Describe(HWND control, const std::string& text, int neededWidth, int neededHeight,
                     const RECT& room) {
  char line[512];
  std::snprintf(line, sizeof line, "'%s' (control %d) needs %dx%d pixels, has %ldx%ld",
                text.c_str(), GetDlgCtrlID(control), neededWidth, neededHeight,
                room.right - room.left, room.bottom - room.top);
  return {GetDlgCtrlID(control), line};
}

}  // namespace

Font CreateTemplateFont() {
  HDC screen = GetDC(nullptr);
  const int height = -MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72);
  ReleaseDC(nullptr, screen);
  return Font(CreateFontA(height, 0, 0, 0, FW_NORMAL, platform::FALSE, platform::FALSE,
                          platform::FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                          DEFAULT_QUALITY, DEFAULT_PITCH, "MS Shell Dlg"));
}

Font CreateMessageBoxFont() {
  NONCLIENTMETRICSA metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  return Font(CreateFontIndirectA(&metrics.lfMessageFont));
}

bool LaidOutWith(HWND dialog, HFONT font, int widthUnits, int heightUnits, std::string& detail) {
  MeasuringContext measuring(font);
  // The dialog manager's base units: the average width of the Latin letters and the height.
  const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE extent{};
  GetTextExtentPoint32A(measuring.Get(), letters, sizeof letters - 1, &extent);
  TEXTMETRICA metrics{};
  GetTextMetricsA(measuring.Get(), &metrics);
  const int baseWidth = (extent.cx / 26 + 1) / 2;
  const int expectedWidth = MulDiv(widthUnits, baseWidth, 4);
  const int expectedHeight = MulDiv(heightUnits, metrics.tmHeight, 8);
  RECT client{};
  GetClientRect(dialog, &client);
  char line[256];
  std::snprintf(line, sizeof line, "client area %ldx%ld pixels, %dx%d dialog units make %dx%d",
                client.right, client.bottom, widthUnits, heightUnits, expectedWidth,
                expectedHeight);
  detail = line;
  return client.right == expectedWidth && client.bottom == expectedHeight;
}

std::vector<ClippedText> ClippedTexts(HWND dialog, HFONT font) {
  MeasuringContext measuring(font);
  std::vector<ClippedText> clipped;
  for (HWND control : ChildControls(dialog)) {
    const std::string windowClass = ClassName(control);
    const std::string text = WindowText(control);
    const RECT room = TextRoom(windowClass, control);
    const int roomWidth = room.right - room.left;
    const int roomHeight = room.bottom - room.top;
    if (windowClass == "Edit") {
      // An edit box scrolls its text sideways, but one line must fit its height.
      TEXTMETRICA metrics{};
      GetTextMetricsA(measuring.Get(), &metrics);
      if (metrics.tmHeight > roomHeight) {
        clipped.push_back(Describe(control, text, 0, metrics.tmHeight, room));
      }
      continue;
    }
    const long long flags = LayoutFlags(windowClass, GetWindowLongA(control, GWL_STYLE));
    if (flags < 0 || text.empty()) continue;
    RECT needed{0, 0, roomWidth, 0};
    DrawTextA(measuring.Get(), text.c_str(), -1, &needed, static_cast<UINT>(flags) | DT_CALCRECT);
    if (needed.right > roomWidth || needed.bottom > roomHeight) {
      clipped.push_back(Describe(control, text, needed.right, needed.bottom, room));
    }
  }
  return clipped;
}

}  // namespace gui
