// The application icon the program carries: an .ico of nine images, each decoding to the
// size its directory entry claims, drawn (transparent corners, an opaque middle); and the
// icon reader, which the generator trusts to refuse a damaged file.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "res/dialog_templates.h"
#include "res/tools/icon_file.h"

namespace {

// Copies the icon with its explicit size, since the data holds zero bytes that would end a C
// string early.
std::string IconBytes() {
  const resources::IconFile icon = resources::ApplicationIcon();
  return std::string(reinterpret_cast<const char*>(icon.bytes), icon.size);
}

// The cast keeps a byte of 0x80 or more from sign-extending where char is signed: 0xFF gives 255,
// not 4294967295. A position past the end throws from at().
unsigned Byte(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes.at(at));
}

// Pixels are stored row by row, four bytes each with alpha last. In a 16-pixel image (15, 15) is
// at (15 * 16 + 15) * 4 + 3 = 1023, the last of its 1024 bytes.
unsigned Alpha(const rc::IconImage& image, int x, int y) {
  return image.bgra[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.size) +
                     static_cast<std::size_t>(x)) *
                        4 +
                    3];
}

TEST(ApplicationIcon, HoldsNineImagesOfTheSizesItsDirectoryClaims) {
  const std::string bytes = IconBytes();
  // Reserved 0, type 1 (icon), nine images.
  ASSERT_GE(bytes.size(), 6u);
  EXPECT_EQ(Byte(bytes, 0) | Byte(bytes, 1) << 8, 0u);
  EXPECT_EQ(Byte(bytes, 2) | Byte(bytes, 3) << 8, 1u);
  ASSERT_EQ(Byte(bytes, 4) | Byte(bytes, 5) << 8, 9u);

  std::string error;
  const auto images = rc::DecodeIcon(bytes, &error);
  ASSERT_TRUE(images) << error;
  ASSERT_EQ(images->size(), 9u);
  std::set<int> sizes;
  for (std::size_t index = 0; index < images->size(); ++index) {
    const rc::IconImage& image = (*images)[index];
    // Directory entries are 16 bytes each after the 6-byte header and begin with the width, so the
    // ninth is read at 6 + 16 * 8 = 134.
    const unsigned claimed = Byte(bytes, 6 + 16 * index);
    // A width of 256 does not fit in one byte, so the format writes it as 0.
    EXPECT_EQ(static_cast<unsigned>(image.size), claimed == 0 ? 256u : claimed);
    EXPECT_EQ(image.bgra.size(), static_cast<std::size_t>(image.size * image.size * 4));
    sizes.insert(image.size);
  }
  EXPECT_EQ(sizes.size(), 9u) << "each size once";
  for (const int size : {16, 24, 32, 48, 64}) {
    EXPECT_EQ(sizes.count(size), 1u) << size;
  }
}

// Every size is drawn, not left blank: the emblem leaves the corners clear, covers the
// middle fully, and has soft (antialiased) edges.
TEST(ApplicationIcon, EveryImageIsDrawnWithSoftEdges) {
  std::string error;
  const auto images = rc::DecodeIcon(IconBytes(), &error);
  ASSERT_TRUE(images) << error;
  for (const rc::IconImage& image : *images) {
    SCOPED_TRACE(image.size);
    const int last = image.size - 1;
    for (const auto& [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}}) {
      EXPECT_EQ(Alpha(image, x, y), 0u) << x << "," << y;
    }
    // Samples the middle column three quarters of the way down: (8, 12) in a 16-pixel image.
    EXPECT_EQ(Alpha(image, image.size / 2, image.size * 3 / 4), 255u);
    bool partial = false;
    for (std::size_t at = 3; at < image.bgra.size(); at += 4) {
      partial = partial || (image.bgra[at] > 0 && image.bgra[at] < 255);
    }
    EXPECT_TRUE(partial);
  }
}

TEST(IconFile, EncodedImagesDecodeAsTheyWere) {
  std::vector<rc::IconImage> images;
  // The sizes reach the format's edges: mask rows are padded to 32 bits, so 1 and 33 need padding
  // and 33 spills into a second word, while 256 is the size stored as 0.
  for (const int size : {1, 33, 256}) {
    rc::IconImage image{size, std::vector<std::uint8_t>(static_cast<std::size_t>(size * size * 4))};
    for (std::size_t at = 0; at < image.bgra.size(); ++at) {
      // Some pixels fully transparent, so that the mask has bits to set.
      image.bgra[at] = static_cast<std::uint8_t>(at % 4 == 3 ? (at / 4) % 3 * 100 : at * 7);
    }
    images.push_back(image);
  }
  std::string error;
  const auto decoded = rc::DecodeIcon(rc::EncodeIcon(images), &error);
  ASSERT_TRUE(decoded) << error;
  ASSERT_EQ(decoded->size(), images.size());
  for (std::size_t index = 0; index < images.size(); ++index) {
    EXPECT_EQ((*decoded)[index].size, images[index].size);
    EXPECT_EQ((*decoded)[index].bgra, images[index].bgra);
  }
}

TEST(IconFile, DamagedFilesAreRefusedWithTheReason) {
  const std::string good = IconBytes();
  // The first entry starts at byte 6 and its image offset at byte 18; the low three bytes are
  // enough for offsets below 16 MiB.
  const std::size_t firstImage = Byte(good, 18) | Byte(good, 19) << 8 | Byte(good, 20) << 16;
  const std::size_t firstSide = Byte(good, 6);
  // The mask follows the 40-byte bitmap header and the 4-byte pixels. This holds only for a first
  // image smaller than 256, whose width byte is the side itself.
  const std::size_t firstMask = firstImage + 40 + firstSide * firstSide * 4;
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  };
  std::vector<Case> cases = {
      {"empty", "", "not an icon file"},
      {"a cursor", good, "not an icon file"},
      {"cut in the directory", good.substr(0, 20), "the icon directory is empty or cut short"},
      {"cut in the last image", good.substr(0, good.size() - 1),
       "image 9: its length or place does not agree with its size"},
      {"not square", good, "image 1: not square"},
      {"8 bits a pixel", good, "image 1: not a 32-bit image"},
      {"header of another size", good,
       "image 1: its bitmap header does not agree with its directory entry"},
      {"mask flipped", good, "image 1: its AND mask disagrees with its alpha"},
  };
  // Each edit damages one field of an otherwise good copy: the type (2 is a cursor), the first
  // entry's height, its bit count, the bitmap header's width, then eight mask pixels. The indices
  // follow the order of the list above.
  cases[1].bytes[2] = 2;
  cases[4].bytes[7] = 17;
  cases[5].bytes[12] = 8;
  cases[6].bytes[firstImage + 4] = 17;
  cases[7].bytes[firstMask] = static_cast<char>(~cases[7].bytes[firstMask]);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::string error;
    EXPECT_FALSE(rc::DecodeIcon(test.bytes, &error));
    EXPECT_EQ(error, test.error);
  }
}

}  // namespace
