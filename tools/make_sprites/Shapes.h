// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shapes that sprite pictures are built from, and the renderer that turns a stack of them into
// shaded, outlined pixels: light from the top left, a few shades per material, a dark outline.
#include <cstdint>
#include <functional>
#include <vector>

#include "common/IndexedImage.h"

namespace sprites {

struct Vec2 {
  double x = 0;
  double y = 0;
};

inline Vec2 operator+(Vec2 a, Vec2 b) {
  return {a.x + b.x, a.y + b.y};
}
inline Vec2 operator-(Vec2 a, Vec2 b) {
  return {a.x - b.x, a.y - b.y};
}
inline Vec2 operator*(Vec2 a, double s) {
  return {a.x * s, a.y * s};
}

// The unit vector at `degrees` (0 = right, 90 = down, as on the screen).
Vec2 Direction(double degrees);
// `p` turned by `degrees` about `pivot`.
Vec2 Rotate(Vec2 p, Vec2 pivot, double degrees);

struct Vec3 {
  double x = 0;
  double y = 0;
  double z = 1;
};

// A filled region with a surface normal for shading: a rotated ellipse (seen as half an
// ellipsoid), a capsule (a round-ended stroke, seen as a tube) or a polygon (flat).
class Shape {
 public:
  static Shape Ellipse(Vec2 centre, double rx, double ry, double degrees = 0);
  static Shape Capsule(Vec2 a, Vec2 b, double radius);
  static Shape Polygon(std::vector<Vec2> points);

  bool Contains(Vec2 p) const;
  Vec3 Normal(Vec2 p) const;
  // Position along the shape's own axis: for an ellipse -1..1 along its x radius, for a
  // capsule 0 at a and 1 at b.
  double Along(Vec2 p) const;

 private:
  enum class Kind { kEllipse, kCapsule, kPolygon };
  Kind kind_ = Kind::kEllipse;
  Vec2 c_;
  double rx_ = 1, ry_ = 1, cos_ = 1, sin_ = 0;
  Vec2 a_, b_;
  double r_ = 1;
  std::vector<Vec2> points_;
};

// Four palette indices from dark to light.
struct Material {
  uint8_t shades[4] = {};
};

// One shaded piece of a picture. Pieces later in the list lie on top.
struct Part {
  Shape shape;
  // The piece shows only where every one of these also contains the point (a belly patch
  // painted onto the body, say).
  std::vector<Shape> within;
  // Shading follows the surface of the part with this index when set (patches take the curve
  // of their host); -1 shades the part by its own shape.
  int normalFrom = -1;
  Material material;
  // Optional: picks the index itself from the point, the lighting 0..3 and whether the pixel
  // is an odd one of a checkerboard (for mixing two colours).
  std::function<uint8_t(Vec2 p, int shade, bool odd)> paint;
  // Drawn along the piece's edge where it lies over another piece; 0 for none.
  uint8_t edge = 0;
  // Lighting tweak added before the shade is chosen.
  double brighten = 0;
  // False for a piece that only lends its surface to others and is never drawn itself.
  bool shown = true;
};

// Renders the parts into `image` inside the box (x, y, w, h), mapping picture pixel p to
// model point (p - origin) / scale. Shapes never touch the box's outer ring of 2 pixels and
// the outline keeps 1 clear pixel at the box edge. Every index is moved into palette `half`
// (0 lower, 1 upper); index 0 stays transparent.
void RenderParts(const std::vector<Part>& parts, tools::IndexedImage* image, int x, int y, int w,
                 int h, Vec2 origin, double scale, int half, uint8_t outline);

// How many pixels of the ring of `margin` pixels along the box edge some shown part would
// cover; RenderParts leaves that ring empty, so anything here is cut off.
int PixelsInMargin(const std::vector<Part>& parts, int w, int h, Vec2 origin, double scale,
                   int margin);

// Gives every empty pixel of the box that touches a drawn one the colour `outline`; the box's
// own edge stays empty.
void OutlineBox(tools::IndexedImage* image, int x, int y, int w, int h, uint8_t outline);

// The lighting 0 (dark) to 3 (highlight) for a surface normal, light from the top left.
int ShadeFor(const Vec3& n, double brighten);

}  // namespace sprites
