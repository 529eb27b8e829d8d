// What the screen shows over a rectangle, copied once: saved as a picture for people, and
// read pixel by pixel for the checks that only the drawing can answer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32_common/windows_bridge.h"

namespace gui {

class ScreenImage {
 public:
  // Copies what the screen shows inside `area` (screen coordinates) now.
  explicit ScreenImage(const RECT& area);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // The colour at (x, y), counted from the area's top left corner.
  COLORREF Pixel(int x, int y) const;
  // Writes the image as a 24-bit BMP file; false when it cannot be written.
  bool SaveBmp(const std::string& path) const;

 private:
  int width_;
  int height_;
  // Top-down rows of 0x00RRGGBB values.
  std::vector<std::uint32_t> pixels_;
};

// The window's rectangle on the screen, frame included.
RECT ScreenRect(HWND window);
// The smallest rectangle holding both.
RECT Bounding(const RECT& first, const RECT& second);

}  // namespace gui
