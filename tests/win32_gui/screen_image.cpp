// Copying a rectangle of the screen through the screen's device context, and writing it out.
#include "tests/win32_gui/screen_image.h"

#include <cstdio>

namespace gui {

// The constructor copies a screen rectangle into pixels_ through a temporary 32-bit bitmap and
// gives its GDI objects back, so later reads don't touch the screen. Pixel decodes that copy, and
// SaveBmp reads through Pixel to write 24-bit rows. ScreenRect and Bounding produce screen
// rectangles of the kind the constructor takes.
ScreenImage::ScreenImage(const RECT& area)
    : width_(area.right - area.left),
      height_(area.bottom - area.top),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = width_;
  format.bmiHeader.biHeight = -height_;  // top-down rows
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width_, height_, screen, area.left, area.top, SRCCOPY);
  // GDI may batch drawing calls, so the blit must be finished before the bitmap's memory is read
  // directly.
  GdiFlush();
  const auto* copied = static_cast<const std::uint32_t*>(bits);
  // Rows of 32-bit pixels have no padding, so one straight copy takes the whole image.
  pixels_.assign(copied, copied + pixels_.size());
  // A bitmap can't be deleted while selected into a device context.
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

COLORREF ScreenImage::Pixel(int x, int y) const {
  const std::uint32_t value = pixels_[static_cast<std::size_t>(y) * width_ + x];
  // COLORREF keeps red in the low byte, so a stored 0x00FF8000 comes back as 0x000080FF.
  return RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

bool ScreenImage::SaveBmp(const std::string& path) const {
  // Rows of a BMP file are padded to four bytes and stored bottom-up.
  const int rowBytes = (width_ * 3 + 3) & ~3;
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = width_;
  // A positive height marks the rows as bottom-up, matching the loop below.
  info.biHeight = height_;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  info.biSizeImage = static_cast<DWORD>(rowBytes * height_);
  file.bfType = 0x4D42;  // "BM"
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + info.biSizeImage;
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  bool written =
      std::fwrite(&file, sizeof file, 1, out) == 1 && std::fwrite(&info, sizeof info, 1, out) == 1;
  // At width 5, 15 colour bytes round up to 16, and the last stays zero.
  std::vector<unsigned char> row(static_cast<std::size_t>(rowBytes));
  for (int y = height_ - 1; written && y >= 0; --y) {
    for (int x = 0; x < width_; ++x) {
      const COLORREF colour = Pixel(x, y);
      row[x * 3] = GetBValue(colour);
      row[x * 3 + 1] = GetGValue(colour);
      row[x * 3 + 2] = GetRValue(colour);
    }
    written = std::fwrite(row.data(), row.size(), 1, out) == 1;
  }
  // Closing comes first so that it happens even after a failed write; it can also fail itself
  // while flushing buffered data.
  return std::fclose(out) == 0 && written;
}

RECT ScreenRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

RECT Bounding(const RECT& first, const RECT& second) {
  RECT both{};
  // UnionRect ignores an empty rectangle, so the result is then the other one.
  UnionRect(&both, &first, &second);
  return both;
}

}  // namespace gui
