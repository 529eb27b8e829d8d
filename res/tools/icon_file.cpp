// The .ico format as the program's icon uses it.
#include "res/tools/icon_file.h"

namespace rc {
namespace {

// These two sizes must equal what EncodeIcon writes: three 16-bit words make 6 bytes, and four
// single bytes, two words and two double words make 16. Image offsets are worked out from them
// before any image is written.
constexpr std::size_t kDirectorySize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr int kLargestSide = 256;

// An AND-mask row: one bit a pixel, padded to whole 32-bit words.
std::size_t MaskRowBytes(int size) { return (static_cast<std::size_t>(size) + 31) / 32 * 4; }

// The header, four bytes a pixel and the mask. A side of 16 gives 40 + 1024 + 4 * 16 = 1128 bytes;
// a side of 48 needs 8-byte mask rows and gives 40 + 9216 + 384 = 9640.
std::size_t ImageBytes(int size) {
  const auto side = static_cast<std::size_t>(size);
  return kInfoHeaderSize + side * side * 4 + MaskRowBytes(size) * side;
}

void Put16(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// Reads `width` bytes, at most 4, as a little-endian number by starting from the last byte: 34 12
// becomes 0x1234. The cast keeps bytes from 0x80 up from being sign-extended. It checks no bounds,
// so callers must first make sure the bytes exist.
std::uint32_t Get(const std::string& bytes, std::size_t at, int width) {
  std::uint32_t value = 0;
  for (int byte = width - 1; byte >= 0; --byte) {
    value = value << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(byte)]);
  }
  return value;
}

// The leftmost pixel of each eight is the top bit: column 10 is bit 5 of the row's second byte.
bool IsMasked(const std::string& bytes, std::size_t rowStart, int column) {
  const auto byte =
      static_cast<std::uint8_t>(bytes[rowStart + static_cast<std::size_t>(column) / 8]);
  return (byte >> (7 - column % 8) & 1) != 0;
}

// The image of directory entry `index`, or nothing with the reason in `error`.
std::optional<IconImage> DecodeImage(const std::string& bytes, std::size_t index,
                                     std::string* error) {
  const std::string name = "image " + std::to_string(index + 1) + ": ";
  const std::size_t entry = kDirectorySize + index * kEntrySize;
  // One byte cannot hold 256, so 0 stands for it. Without the cast, a side of 128 could turn
  // negative where char is signed.
  const int width = bytes[entry] == 0 ? kLargestSide : static_cast<std::uint8_t>(bytes[entry]);
  const int height =
      bytes[entry + 1] == 0 ? kLargestSide : static_cast<std::uint8_t>(bytes[entry + 1]);
  const std::uint32_t length = Get(bytes, entry + 8, 4);
  const std::uint32_t offset = Get(bytes, entry + 12, 4);
  if (width != height) {
    *error = name + "not square";
    return std::nullopt;
  }
  if (Get(bytes, entry + 4, 2) != 1 || Get(bytes, entry + 6, 2) != 32) {
    *error = name + "not a 32-bit image";
    return std::nullopt;
  }
  // The offset is compared first so that the subtraction cannot wrap, as the sum of offset and
  // length could in 32 bits. Everything read below lies within the length accepted here.
  if (length != ImageBytes(width) || offset > bytes.size() || bytes.size() - offset < length) {
    *error = name + "its length or place does not agree with its size";
    return std::nullopt;
  }
  // The header's height covers pixels and mask together, so a side of 32 must be stored as 64.
  const bool headerAgrees = Get(bytes, offset, 4) == kInfoHeaderSize &&
                            Get(bytes, offset + 4, 4) == static_cast<std::uint32_t>(width) &&
                            Get(bytes, offset + 8, 4) == static_cast<std::uint32_t>(2 * width) &&
                            Get(bytes, offset + 12, 2) == 1 && Get(bytes, offset + 14, 2) == 32 &&
                            Get(bytes, offset + 16, 4) == 0;
  if (!headerAgrees) {
    *error = name + "its bitmap header does not agree with its directory entry";
    return std::nullopt;
  }
  const auto side = static_cast<std::size_t>(width);
  IconImage image{width, std::vector<std::uint8_t>(side * side * 4)};
  const std::size_t pixels = offset + kInfoHeaderSize;
  const std::size_t mask = pixels + side * side * 4;
  for (std::size_t row = 0; row < side; ++row) {
    // Both the pixels and the mask are stored bottom row first.
    const std::size_t stored = side - 1 - row;
    for (std::size_t column = 0; column < side; ++column) {
      for (std::size_t channel = 0; channel < 4; ++channel) {
        image.bgra[(row * side + column) * 4 + channel] =
            static_cast<std::uint8_t>(bytes[pixels + (stored * side + column) * 4 + channel]);
      }
      // Only alpha 0 counts as transparent; a pixel of alpha 1 must be unmasked. EncodeIcon sets
      // its mask bits by the same rule.
      const bool transparent = image.bgra[(row * side + column) * 4 + 3] == 0;
      if (IsMasked(bytes, mask + stored * MaskRowBytes(width), static_cast<int>(column)) !=
          transparent) {
        *error = name + "its AND mask disagrees with its alpha";
        return std::nullopt;
      }
    }
  }
  return image;
}

}  // namespace

std::string EncodeIcon(const std::vector<IconImage>& images) {
  std::string out;
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, static_cast<unsigned>(images.size()));
  // Images follow the directory in entry order, so each offset is known in advance. With nine
  // images the first starts at 6 + 9 * 16 = 150; if its side is 16, the second starts at 150 +
  // 1128 = 1278.
  std::size_t offset = kDirectorySize + kEntrySize * images.size();
  for (const IconImage& image : images) {
    // A side of 256 is written as 0.
    out += static_cast<char>(image.size % kLargestSide);
    out += static_cast<char>(image.size % kLargestSide);
    out += '\0';  // no palette
    out += '\0';
    Put16(out, 1);   // planes
    Put16(out, 32);  // bits a pixel
    Put32(out, static_cast<std::uint32_t>(ImageBytes(image.size)));
    Put32(out, static_cast<std::uint32_t>(offset));
    offset += ImageBytes(image.size);
  }
  for (const IconImage& image : images) {
    const auto side = static_cast<std::size_t>(image.size);
    Put32(out, kInfoHeaderSize);
    Put32(out, static_cast<std::uint32_t>(image.size));
    Put32(out, static_cast<std::uint32_t>(2 * image.size));  // the pixels and the mask
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, 0);  // uncompressed
    Put32(out, static_cast<std::uint32_t>(ImageBytes(image.size) - kInfoHeaderSize));
    for (int unused = 0; unused < 4; ++unused) Put32(out, 0);
    // The test runs before the decrement takes effect, so the unsigned index goes from side - 1
    // down to 0 and the loop ends without using a wrapped value.
    for (std::size_t row = side; row-- > 0;) {
      out.append(reinterpret_cast<const char*>(image.bgra.data() + row * side * 4), side * 4);
    }
    for (std::size_t row = side; row-- > 0;) {
      std::string bits(MaskRowBytes(image.size), '\0');
      for (std::size_t column = 0; column < side; ++column) {
        if (image.bgra[(row * side + column) * 4 + 3] == 0) {
          // The shift binds tighter than the OR: column 10 sets 0x80 >> 2 = 0x20 in byte 1, the
          // bit IsMasked reads back.
          bits[column / 8] = static_cast<char>(bits[column / 8] | 0x80 >> column % 8);
        }
      }
      out += bits;
    }
  }
  return out;
}

std::optional<std::vector<IconImage>> DecodeIcon(const std::string& bytes, std::string* error) {
  if (bytes.size() < kDirectorySize || Get(bytes, 0, 2) != 0 || Get(bytes, 2, 2) != 1) {
    *error = "not an icon file";
    return std::nullopt;
  }
  const std::size_t count = Get(bytes, 4, 2);
  // DecodeImage reads its directory entry unchecked, so the whole directory has to be present
  // before the loop starts.
  if (count == 0 || bytes.size() < kDirectorySize + count * kEntrySize) {
    *error = "the icon directory is empty or cut short";
    return std::nullopt;
  }
  std::vector<IconImage> images;
  for (std::size_t index = 0; index < count; ++index) {
    std::optional<IconImage> image = DecodeImage(bytes, index, error);
    // One bad image rejects the whole file; DecodeImage has already put the reason in `error`.
    if (!image) return std::nullopt;
    images.push_back(std::move(*image));
  }
  return images;
}

}  // namespace rc
