// SPDX-License-Identifier: GPL-3.0-or-later
#include "make_sprites/BallArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "make_sprites/Shapes.h"

namespace sprites {
namespace {

constexpr int kCell = 40;
constexpr double kRadius = 17.0;
constexpr uint8_t kInk = 1;

constexpr Material kYellow{{52, 54, 55, 127}};
constexpr Material kBlue{{91, 93, 94, 95}};
constexpr Material kWhite{{60, 61, 62, 63}};
constexpr Material kGhostWarm{{125, 126, 127, 63}};
constexpr Material kGhostCool{{117, 118, 119, 63}};
constexpr Material kGhostPale{{61, 62, 63, 63}};
constexpr Material kGhostFaint{{118, 119, 63, 63}};

struct Vec3d {
  double x, y, z;
};

Vec3d Turn(Vec3d v, int axis, double degrees) {
  const double r = degrees * std::numbers::pi / 180.0;
  const double c = std::cos(r);
  const double s = std::sin(r);
  switch (axis) {
    case 0:
      return {v.x, v.y * c - v.z * s, v.y * s + v.z * c};
    case 1:
      return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
    default:
      return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
  }
}

// The panels of a volleyball laid out on a cube: on each face three strips, turned a quarter
// from the strips of the neighbouring faces. Returns the material and whether the point lies
// on a seam.
struct Panel {
  const Material* material;
  bool seam;
};

Panel PanelAt(Vec3d q, const Material* faces[3]) {
  const double a[3] = {std::abs(q.x), std::abs(q.y), std::abs(q.z)};
  const int axis = a[0] >= a[1] && a[0] >= a[2] ? 0 : (a[1] >= a[2] ? 1 : 2);
  const double c[3] = {q.x, q.y, q.z};
  const int across = (axis + 1) % 3;
  const int other = (axis + 2) % 3;
  const double u = c[across] / a[axis];
  const double edge = std::max(a[across], a[other]) / a[axis];
  const bool seam = std::abs(std::abs(u) - 0.36) < 0.075 || edge > 0.93;
  return {faces[axis], seam};
}

// A turning ball at (x0, y0): `turn` degrees clockwise on the screen about an axis tipped
// towards the viewer so the strips visibly roll.
void DrawBall(tools::IndexedImage* image, int x0, int y0, double radius, double turn,
              const Material* faces[3], uint8_t outline) {
  const double centre = kCell / 2.0;
  for (int j = 0; j < kCell; ++j) {
    for (int i = 0; i < kCell; ++i) {
      const double dx = (i + 0.5 - centre) / radius;
      const double dy = (j + 0.5 - centre) / radius;
      const double d2 = dx * dx + dy * dy;
      if (d2 > 1.0) {
        continue;
      }
      const Vec3d n{dx, dy, std::sqrt(1.0 - d2)};
      Vec3d q = Turn(n, 0, -35.0);
      q = Turn(q, 1, 20.0);
      q = Turn(q, 2, -turn);
      const Panel panel = PanelAt(q, faces);
      int shade = ShadeFor({n.x, n.y, n.z}, 0.1);
      if (panel.seam) {
        shade = std::max(0, shade - 2);
      }
      image->Set(x0 + i, y0 + j, panel.material->shades[shade]);
    }
  }
  OutlineBox(image, x0, y0, kCell, kCell, outline);
}

// The burst where the ball meets the sand or is smashed: an eight-pointed star, white hot in
// the middle, through yellow and orange to a red rim.
void DrawStar(tools::IndexedImage* image, int x0, int y0) {
  const double centre = kCell / 2.0;
  for (int j = 0; j < kCell; ++j) {
    for (int i = 0; i < kCell; ++i) {
      const double dx = i + 0.5 - centre;
      const double dy = j + 0.5 - centre;
      const double r = std::sqrt(dx * dx + dy * dy);
      const double angle = std::atan2(dy, dx);
      // Long points on the diagonals and the axes alternate in length.
      const double spike = std::pow(std::abs(std::cos(4.0 * angle)), 2.5);
      const double longer = std::abs(std::cos(2.0 * angle)) > 0.7 ? 1.0 : 0.78;
      const double reach = 7.5 + 10.0 * spike * longer;
      if (r > reach) {
        continue;
      }
      const double t = r / reach;
      uint8_t v;
      if (t < 0.3 || r < 3.5) {
        v = 63;
      } else if (t < 0.55) {
        v = 55;
      } else if (t < 0.78) {
        v = ((i + j) & 1) ? 54 : 23;  // orange, as red and yellow mixed
      } else {
        v = 22;
      }
      image->Set(x0 + i, y0 + j, v);
    }
  }
  OutlineBox(image, x0, y0, kCell, kCell, 19);
}

}  // namespace

tools::IndexedImage MakeBallSheet() {
  tools::IndexedImage sheet(200, 80, 0);
  const Material* colours[3] = {&kYellow, &kBlue, &kWhite};
  // The strips repeat every half turn, so five steps of 36 degrees bring the ball back round
  // to frame 0.
  for (int f = 0; f < 5; ++f) {
    DrawBall(&sheet, f * kCell, 0, kRadius, 36.0 * f, colours, kInk);
  }
  DrawStar(&sheet, 0, kCell);
  // After-images of a smashed ball: pale and a little smaller, the older one paler still.
  const Material* newer[3] = {&kGhostWarm, &kGhostCool, &kGhostPale};
  DrawBall(&sheet, kCell, kCell, kRadius - 1.5, 18.0, newer, 116);
  const Material* older[3] = {&kGhostFaint, &kGhostFaint, &kGhostFaint};
  DrawBall(&sheet, 2 * kCell, kCell, kRadius - 4.0, 0.0, older, 117);
  return sheet;
}

}  // namespace sprites
