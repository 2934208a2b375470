// SPDX-License-Identifier: GPL-3.0-or-later
#include "make_sprites/Shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sprites {
namespace {

// Describes shapes by formula and paints lists of them into a palette image. For each pixel centre
// RenderParts searches the list from the front with Covers, takes a normal from the part's shape
// or a borrowed one, and has ShadeFor turn it into one of four shades. Edges and outline follow,
// then FillSpecks closes small gaps, and only then are the pixels copied out. Index 0 means empty
// throughout. PixelsInMargin uses the same Covers test without painting, and OutlineBox outlines
// pixels that are already in an image.
constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

double Dot(Vec2 a, Vec2 b) {
  return a.x * b.x + a.y * b.y;
}

// Light falls from the upper left and a little from the front.
constexpr Vec3 kLight{-0.55, -0.68, 0.48};

// Small pockets of background shut in by the shape (between two legs, say) read as stray
// specks: they are filled with the outline colour. Larger openings stay.
void FillSpecks(std::vector<uint8_t>* pixels, int w, int h, uint8_t outline) {
  constexpr size_t kSpeck = 16;
  // Holds the region of each empty pixel and doubles as the visited mark.
  std::vector<int> region(pixels->size(), -1);
  std::vector<std::vector<size_t>> regions;
  for (size_t start = 0; start < pixels->size(); ++start) {
    if ((*pixels)[start] != 0 || region[start] >= 0) {
      continue;
    }
    const int id = static_cast<int>(regions.size());
    regions.emplace_back();
    std::vector<size_t> todo{start};
    // Marked when queued, not when taken out, so no pixel enters the list twice.
    region[start] = id;
    bool open = false;
    while (!todo.empty()) {
      const size_t at = todo.back();
      todo.pop_back();
      regions[id].push_back(at);
      const int i = static_cast<int>(at % w);
      const int j = static_cast<int>(at / w);
      // A region touching the border of the box is the outer background and is kept, however
      // small.
      open = open || i == 0 || j == 0 || i == w - 1 || j == h - 1;
      // Only straight neighbours connect, so a gap joined to the outside by a diagonal alone
      // counts as shut in.
      const int near[4][2] = {{i + 1, j}, {i - 1, j}, {i, j + 1}, {i, j - 1}};
      for (const auto& n : near) {
        if (n[0] < 0 || n[1] < 0 || n[0] >= w || n[1] >= h) {
          continue;
        }
        const size_t next = static_cast<size_t>(n[1]) * w + n[0];
        if ((*pixels)[next] == 0 && region[next] < 0) {
          region[next] = id;
          todo.push_back(next);
        }
      }
    }
    if (!open && regions[id].size() <= kSpeck) {
      for (size_t at : regions[id]) {
        (*pixels)[at] = outline;
      }
    }
  }
}

}  // namespace

Vec2 Direction(double degrees) {
  return {std::cos(degrees * kRadiansPerDegree), std::sin(degrees * kRadiansPerDegree)};
}

// Clockwise on the screen for positive angles, because y grows downwards: (1, 0) turned by 90
// about the origin becomes (0, 1).
Vec2 Rotate(Vec2 p, Vec2 pivot, double degrees) {
  const Vec2 d = p - pivot;
  const double c = std::cos(degrees * kRadiansPerDegree);
  const double s = std::sin(degrees * kRadiansPerDegree);
  return {pivot.x + d.x * c - d.y * s, pivot.y + d.x * s + d.y * c};
}

Shape Shape::Ellipse(Vec2 centre, double rx, double ry, double degrees) {
  Shape s;
  s.kind_ = Kind::kEllipse;
  s.c_ = centre;
  s.rx_ = rx;
  s.ry_ = ry;
  s.cos_ = std::cos(degrees * kRadiansPerDegree);
  s.sin_ = std::sin(degrees * kRadiansPerDegree);
  return s;
}

Shape Shape::Capsule(Vec2 a, Vec2 b, double radius) {
  Shape s;
  s.kind_ = Kind::kCapsule;
  s.a_ = a;
  s.b_ = b;
  s.r_ = radius;
  return s;
}

Shape Shape::Polygon(std::vector<Vec2> points) {
  Shape s;
  s.kind_ = Kind::kPolygon;
  s.points_ = std::move(points);
  return s;
}

bool Shape::Contains(Vec2 p) const {
  switch (kind_) {
    case Kind::kEllipse: {
      const Vec2 d = p - c_;
      // Turns the point back into the ellipse's own axes and scales it, which leaves a test
      // against the unit circle. Both radii must be non-zero.
      const double u = (d.x * cos_ + d.y * sin_) / rx_;
      const double v = (-d.x * sin_ + d.y * cos_) / ry_;
      return u * u + v * v <= 1.0;
    }
    case Kind::kCapsule: {
      const Vec2 ab = b_ - a_;
      const double len2 = Dot(ab, ab);
      // The clamp picks the nearest point on the segment, which rounds the ends. If both ends
      // coincide, t is 0 and the capsule is a circle.
      const double t = len2 > 0 ? std::clamp(Dot(p - a_, ab) / len2, 0.0, 1.0) : 0.0;
      const Vec2 q = p - (a_ + ab * t);
      return Dot(q, q) <= r_ * r_;
    }
    case Kind::kPolygon: {
      bool inside = false;
      const size_t n = points_.size();
      // j trails i by one and starts at the last point, so the closing edge is tested too; with no
      // points the loop does not run.
      for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec2 a = points_[i];
        const Vec2 b = points_[j];
        // Even-odd rule: each edge crossed to the right of p flips the answer. The first test
        // counts a corner shared by two edges consistently and skips horizontal edges, which would
        // divide by zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
          inside = !inside;
        }
      }
      return inside;
    }
  }
  return false;
}

Vec3 Shape::Normal(Vec2 p) const {
  switch (kind_) {
    case Kind::kEllipse: {
      const Vec2 d = p - c_;
      const double u = (d.x * cos_ + d.y * sin_) / rx_;
      const double v = (-d.x * sin_ + d.y * cos_) / ry_;
      // The height of a unit sphere over the point. The point may lie outside when another part
      // borrows this shape, and the max then keeps the root from going negative.
      const double w = std::sqrt(std::max(0.0, 1.0 - u * u - v * v));
      return {u * cos_ - v * sin_, u * sin_ + v * cos_, w};
    }
    case Kind::kCapsule: {
      const Vec2 ab = b_ - a_;
      const double len2 = Dot(ab, ab);
      const double t = len2 > 0 ? std::clamp(Dot(p - a_, ab) / len2, 0.0, 1.0) : 0.0;
      const Vec2 q = (p - (a_ + ab * t)) * (1.0 / r_);
      return {q.x, q.y, std::sqrt(std::max(0.0, 1.0 - Dot(q, q)))};
    }
    case Kind::kPolygon:
      // Flat and facing the viewer: ShadeFor gives it 0.48 before brightening, which is shade 2.
      return {0, 0, 1};
  }
  return {};
}

double Shape::Along(Vec2 p) const {
  switch (kind_) {
    case Kind::kEllipse: {
      const Vec2 d = p - c_;
      // Runs from -1 to 1 across the ellipse, whereas a capsule runs from 0 at its first end to 1
      // at its second, without clamping.
      return (d.x * cos_ + d.y * sin_) / rx_;
    }
    case Kind::kCapsule: {
      const Vec2 ab = b_ - a_;
      const double len2 = Dot(ab, ab);
      return len2 > 0 ? Dot(p - a_, ab) / len2 : 0.0;
    }
    case Kind::kPolygon:
      return 0;
  }
  return 0;
}

int ShadeFor(const Vec3& n, double brighten) {
  const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  // The light vector is almost of unit length, so this is close to the cosine between normal and
  // light. `brighten` shifts it before the thresholds: 0.3 lifts 0.2 to 0.5, from shade 1 to shade
  // 2.
  const double l =
      (n.x * kLight.x + n.y * kLight.y + n.z * kLight.z) / (len > 0 ? len : 1.0) + brighten;
  if (l < 0.0) {
    return 0;
  }
  if (l < 0.42) {
    return 1;
  }
  if (l < 0.8) {
    return 2;
  }
  return 3;
}

bool Covers(const Part& part, Vec2 p) {
  if (!part.shown || !part.shape.Contains(p)) {
    return false;
  }
  // The part shows only where it overlaps every shape in `within`; an empty list does not restrict
  // it.
  for (const Shape& s : part.within) {
    if (!s.Contains(p)) {
      return false;
    }
  }
  return true;
}

int PixelsInMargin(const std::vector<Part>& parts, int w, int h, Vec2 origin, double scale,
                   int margin) {
  int count = 0;
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      // Skips the interior, leaving a frame `margin` pixels wide along the sides.
      if (i >= margin && j >= margin && i < w - margin && j < h - margin) {
        continue;
      }
      // Here `origin` is relative to the box, while RenderParts measures it from the corner of the
      // image.
      const Vec2 p{(i + 0.5 - origin.x) / scale, (j + 0.5 - origin.y) / scale};
      for (const Part& part : parts) {
        if (Covers(part, p)) {
          ++count;
          // A pixel counts once, however many parts cover it.
          break;
        }
      }
    }
  }
  return count;
}

void OutlineBox(tools::IndexedImage* image, int x, int y, int w, int h, uint8_t outline) {
  // Neighbours are read from this copy; reading the image itself would take fresh outline pixels
  // for drawn ones and spread the line. Pixels outside the box count as empty, so adjoining frames
  // do not affect each other.
  const tools::IndexedImage before = image->Crop(x, y, w, h);
  auto drawn = [&](int i, int j) {
    return i >= 0 && j >= 0 && i < w && j < h && before.At(i, j) != 0;
  };
  for (int j = 1; j < h - 1; ++j) {
    for (int i = 1; i < w - 1; ++i) {
      if (!drawn(i, j) &&
          (drawn(i + 1, j) || drawn(i - 1, j) || drawn(i, j + 1) || drawn(i, j - 1))) {
        image->Set(x + i, y + j, outline);
      }
    }
  }
}

void RenderParts(const std::vector<Part>& parts, tools::IndexedImage* image, int x, int y, int w,
                 int h, Vec2 origin, double scale, int half, uint8_t outline) {
  // Moves the colours into the second 128 palette entries when `half` is 1: index 22 becomes 150.
  const int shift = half * 128;
  // Which part shows at each pixel of the box, -1 for none.
  std::vector<int> owner(static_cast<size_t>(w) * h, -1);
  std::vector<uint8_t> colour(static_cast<size_t>(w) * h, 0);
  // Parts stay two pixels clear of the box, which leaves room for the outline and an empty rim
  // around it.
  for (int j = 2; j < h - 2; ++j) {
    for (int i = 2; i < w - 2; ++i) {
      const Vec2 p{(x + i + 0.5 - origin.x) / scale, (y + j + 0.5 - origin.y) / scale};
      // The list runs back to front, so the first hit from the end is the part in view and the
      // search stops there.
      for (int k = static_cast<int>(parts.size()) - 1; k >= 0; --k) {
        const Part& part = parts[k];
        if (!Covers(part, p)) {
          continue;
        }
        const Shape& lit = part.normalFrom >= 0 ? parts[part.normalFrom].shape : part.shape;
        const int shade = ShadeFor(lit.Normal(p), part.brighten);
        const size_t at = static_cast<size_t>(j) * w + i;
        owner[at] = k;
        // The parity comes from image coordinates, so the checkerboard keeps its phase wherever
        // the box is placed.
        colour[at] = part.paint ? part.paint(p, shade, ((x + i + y + j) & 1) != 0)
                                : part.material.shades[shade];
        break;
      }
    }
  }
  auto ownerAt = [&](int i, int j) {
    return (i < 0 || j < 0 || i >= w || j >= h) ? -1 : owner[static_cast<size_t>(j) * w + i];
  };
  constexpr int kNear[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  std::vector<uint8_t> final = colour;
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      const size_t at = static_cast<size_t>(j) * w + i;
      const int k = owner[at];
      if (k < 0) {
        // The outline: every empty pixel beside a drawn one.
        for (const auto& d : kNear) {
          // Judged by `owner`, which the outline does not alter, so the line stays one pixel wide.
          if (ownerAt(i + d[0], j + d[1]) >= 0 && i > 0 && j > 0 && i < w - 1 && j < h - 1) {
            final[at] = outline;
          }
        }
        continue;
      }
      if (parts[k].edge != 0) {
        for (const auto& d : kNear) {
          const int other = ownerAt(i + d[0], j + d[1]);
          // Only the part in front draws the line, on its own pixels and only towards parts behind
          // it; empty neighbours get the outline instead.
          if (other >= 0 && other < k) {
            final[at] = parts[k].edge;
          }
        }
      }
    }
  }
  // Runs after the outline, which has already narrowed the gaps: an enclosed 6 by 6 opening is
  // down to 4 by 4, just small enough to be filled.
  FillSpecks(&final, w, h, outline);
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      const uint8_t v = final[static_cast<size_t>(j) * w + i];
      // Empty pixels are skipped, so whatever the image held there remains.
      if (v != 0) {
        image->Set(x + i, y + j, static_cast<uint8_t>(v + shift));
      }
    }
  }
}

}  // namespace sprites
