// Draws the application icon, a folder with an arrow going into it, and writes it as an
// .ico file of nine sizes. Shapes are signed distance functions over the unit square;
// every pixel averages 8 x 8 samples, which is all the antialiasing there is.
//
// Usage: tci_draw_icon OUTPUT.ico
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "res/tools/file_io.h"
#include "res/tools/icon_file.h"

namespace {

constexpr std::array<int, 9> kSizes = {16, 20, 24, 32, 40, 48, 64, 96, 128};
constexpr int kSamplesPerSide = 8;

struct Point {
  double x, y;
};

struct Colour {
  double red, green, blue;
};

// Negative inside the shape, positive outside: roughly the distance to its edge.
using Shape = std::function<double(Point)>;

Shape RoundedBox(double left, double top, double right, double bottom, double radius) {
  return [=](Point p) {
    const double qx = std::abs(p.x - (left + right) / 2) - (right - left) / 2 + radius;
    const double qy = std::abs(p.y - (top + bottom) / 2) - (bottom - top) / 2 + radius;
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - radius;
  };
}

// A convex polygon with its corners in clockwise order (y grows downwards).
Shape ConvexPolygon(std::vector<Point> corners) {
  return [corners = std::move(corners)](Point p) {
    double distance = -1e9;
    for (std::size_t i = 0; i < corners.size(); ++i) {
      const Point a = corners[i];
      const Point b = corners[(i + 1) % corners.size()];
      const double length = std::hypot(b.x - a.x, b.y - a.y);
      // Negative on the inner side of edge a-b.
      const double side = ((p.x - a.x) * (b.y - a.y) - (p.y - a.y) * (b.x - a.x)) / length;
      distance = std::max(distance, side);
    }
    return distance;
  };
}

Shape Union(Shape a, Shape b) {
  return [a = std::move(a), b = std::move(b)](Point p) { return std::min(a(p), b(p)); };
}

// A filled shape with an outline of its own, drawn over what lies below it.
struct Layer {
  Shape shape;
  Colour fill;
  Colour outline;
};

std::vector<Layer> Emblem() {
  const Colour folderEdge{0.36, 0.22, 0.05};
  const Colour arrowEdge{0.07, 0.31, 0.14};
  const Shape folderBack =
      Union(RoundedBox(0.06, 0.30, 0.94, 0.88, 0.06), RoundedBox(0.06, 0.20, 0.44, 0.40, 0.05));
  const Shape folderFront = RoundedBox(0.06, 0.44, 0.94, 0.88, 0.06);
  const Shape arrow = Union(RoundedBox(0.40, 0.04, 0.60, 0.48, 0.02),
                            ConvexPolygon({{0.24, 0.44}, {0.76, 0.44}, {0.50, 0.76}}));
  return {
      {folderBack, {0.77, 0.53, 0.13}, folderEdge},
      {folderFront, {0.96, 0.77, 0.30}, folderEdge},
      {arrow, {0.18, 0.62, 0.31}, arrowEdge},
  };
}

// The colour of the topmost layer at `p`, or nothing where every layer leaves it bare.
const Colour* ColourAt(const std::vector<Layer>& layers, Point p, double outlineWidth) {
  const Colour* colour = nullptr;
  for (const Layer& layer : layers) {
    const double distance = layer.shape(p);
    if (distance <= 0) {
      colour = &layer.fill;
    } else if (distance <= outlineWidth) {
      colour = &layer.outline;
    }
  }
  return colour;
}

std::uint8_t ToByte(double value) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
}

rc::IconImage Render(const std::vector<Layer>& layers, int size) {
  // At least a pixel wide, so that the shapes stay apart at the smallest sizes.
  const double outlineWidth = std::max(1.0 / size, 0.03);
  const auto side = static_cast<std::size_t>(size);
  rc::IconImage image{size, std::vector<std::uint8_t>(side * side * 4)};
  for (std::size_t row = 0; row < side; ++row) {
    for (std::size_t column = 0; column < side; ++column) {
      Colour sum{0, 0, 0};
      int covered = 0;
      for (int sy = 0; sy < kSamplesPerSide; ++sy) {
        for (int sx = 0; sx < kSamplesPerSide; ++sx) {
          const Point p{(static_cast<double>(column) + (sx + 0.5) / kSamplesPerSide) / size,
                        (static_cast<double>(row) + (sy + 0.5) / kSamplesPerSide) / size};
          if (const Colour* colour = ColourAt(layers, p, outlineWidth)) {
            sum.red += colour->red;
            sum.green += colour->green;
            sum.blue += colour->blue;
            ++covered;
          }
        }
      }
      std::uint8_t* pixel = &image.bgra[(row * side + column) * 4];
      if (covered == 0) continue;
      pixel[0] = ToByte(sum.blue / covered);
      pixel[1] = ToByte(sum.green / covered);
      pixel[2] = ToByte(sum.red / covered);
      pixel[3] = ToByte(static_cast<double>(covered) / (kSamplesPerSide * kSamplesPerSide));
    }
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tci_draw_icon OUTPUT.ico\n");
    return 2;
  }
  const std::vector<Layer> layers = Emblem();
  std::vector<rc::IconImage> images;
  for (const int size : kSizes) images.push_back(Render(layers, size));
  if (!rc::WriteWholeFile(argv[1], rc::EncodeIcon(images))) {
    std::fprintf(stderr, "tci_draw_icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
