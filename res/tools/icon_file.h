// The .ico format as the program's icon uses it: square 32-bit images stored as BMP
// images (BGRA, straight alpha) with their AND masks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rc {

// One image: its side in pixels (1 to 256) and its pixels, top row first, four bytes
// each in the order blue, green, red, alpha.
struct IconImage {
  int size;
  std::vector<std::uint8_t> bgra;
};

// The bytes of an .ico file holding `images` in order; each image's AND mask marks its
// fully transparent pixels.
std::string EncodeIcon(const std::vector<IconImage>& images);

// The images of `bytes`, an .ico file of 32-bit BMP images whose directory entries agree
// with their headers and whose AND masks agree with their alpha; nothing otherwise, with
// the reason in `error`.
std::optional<std::vector<IconImage>> DecodeIcon(const std::string& bytes, std::string* error);

}  // namespace rc
