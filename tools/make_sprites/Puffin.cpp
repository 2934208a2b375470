// SPDX-License-Identifier: GPL-3.0-or-later
#include "make_sprites/Puffin.h"

#include <cmath>

namespace sprites {
namespace {

// The palette indices of the bird's materials (lower half of the master palette).
constexpr uint8_t kInk = 1;  // outline
// The four entries are indexed by the result of ShadeFor, from 0 (turned away from the light) to 3
// (fully lit). Repeating an index, as 56 here, merges two steps.
constexpr Material kPlumage{{56, 56, 65, 57}};
constexpr Material kWhite{{60, 61, 62, 63}};
constexpr Material kGreyBeak{{57, 58, 59, 60}};
constexpr Material kRed{{19, 21, 22, 23}};
constexpr Material kYellow{{52, 53, 54, 55}};
constexpr Material kFoot{{21, 22, 23, 54}};
constexpr Material kEyeDark{{1, 1, 56, 56}};
constexpr uint8_t kEyeRing = 22;
constexpr uint8_t kGlint = 63;
constexpr uint8_t kStripe = 57;

// The palette has no orange: red and yellow mixed on a checkerboard read as one, brighter
// on the lit side.
uint8_t Orange(int shade, bool odd) {
  // Both tables take a shade of 0 to 3. A fully lit area alternates 23 and 55.
  static constexpr uint8_t kReds[4] = {20, 22, 23, 23};
  static constexpr uint8_t kYellows[4] = {51, 53, 54, 55};
  return odd ? kYellows[shade] : kReds[shade];
}

// A frame of reference: local (u, v) with u forward and v down, turned by `degrees`.
struct Frame {
  Vec2 origin;
  double degrees = 0;
  // With y growing downwards, a positive angle turns clockwise on the screen: at 90 degrees, At(1,
  // 0) lies one pixel below the origin.
  Vec2 At(double u, double v) const { return Rotate(origin + Vec2{u, v}, origin, degrees); }
  Vec2 Local(Vec2 p) const {
    // The inverse of At: undo the turn about the same origin, then subtract it.
    const Vec2 q = Rotate(p, origin, -degrees);
    return q - origin;
  }
};

// An edge of 0 draws no line where the part overlaps one behind it; see RenderParts.
Part Plain(Shape shape, Material material, uint8_t edge = 0) {
  Part p;
  p.shape = std::move(shape);
  p.material = material;
  p.edge = edge;
  return p;
}

void AddWing(std::vector<Part>* parts, const Frame& body, Vec2 shoulderLocal, double degrees,
             double spread, double brighten) {
  const Vec2 shoulder = body.At(shoulderLocal.x, shoulderLocal.y);
  // The wing angle is relative to the body, so a leaning body carries its wings along.
  const double angle = body.degrees + degrees;
  // Folded, the wing is 15 long with a half-width of 3.6; fully spread, 20 and 4.8.
  const double length = 15.0 + 5.0 * spread;
  const double width = 3.6 + 1.2 * spread;
  // The ellipse starts one pixel behind the shoulder, so the wing overlaps the body at its root.
  const Vec2 centre = shoulder + Direction(angle) * (length / 2 - 1);
  Part wing = Plain(Shape::Ellipse(centre, length / 2, width, angle), kPlumage, kInk);
  wing.brighten = brighten;
  parts->push_back(wing);
  // The wing tip splits into flight feathers when the wing is opened.
  if (spread > 0.4) {
    const Vec2 tip = shoulder + Direction(angle) * (length - 2);
    const Vec2 side = Direction(angle + 90);
    Part feather =
        Plain(Shape::Capsule(centre + side * (width * 0.6), tip + side * 2.4, 1.6), kPlumage, kInk);
    feather.brighten = brighten;
    parts->push_back(feather);
  }
}

void AddFoot(std::vector<Part>* parts, Vec2 hipJoint, Vec2 heel, double toe) {
  // The leg is a capsule from the hip to just above the heel, so it stretches when the body moves
  // away from a planted foot.
  parts->push_back(Plain(Shape::Capsule(hipJoint, heel + Vec2{0, -1.2}, 1.7), kFoot));
  const Frame foot{heel, toe};
  Part web = Plain(Shape::Polygon({foot.At(-1.8, -2.4), foot.At(2.0, -2.9), foot.At(7.2, -1.6),
                                   foot.At(8.4, 0.4), foot.At(-1.8, 0.5)}),
                   kFoot);
  web.normalFrom = -1;
  // A flat web is lit from above: light on top, darker towards the sole.
  web.paint = [foot](Vec2 p, int, bool odd) {
    // Measured in the foot's own frame, so the light bands tilt with the toes. The top edge at
    // -2.9 gets shade 3, the sole at 0.5 gets shade 1.
    const Vec2 l = foot.Local(p);
    const int shade = l.y < -1.6 ? 3 : (l.y < -0.3 ? 2 : 1);
    return Orange(shade, odd);
  };
  parts->push_back(web);
}

// Head, face, eye and beak around `centre`, turned by `degrees`.
void AddHead(std::vector<Part>* parts, Vec2 centre, double degrees, Eye eye, double beakOpen) {
  const Frame head{centre, degrees};
  // Taken before the push, so it is the skull's index. An index survives the vector growing, but
  // it holds only while the parts keep their places in this list.
  const int headIndex = static_cast<int>(parts->size());
  const Shape skull = Shape::Ellipse(centre, 11.0, 10.2, degrees);
  parts->push_back(Plain(skull, kPlumage));

  Part face = Plain(Shape::Ellipse(head.At(3.0, 1.8), 8.4, 7.6, degrees), kWhite);
  // The face reaches 3.0 + 8.4 = 11.4 forward, past the skull's 11.0; clipping keeps it inside the
  // head.
  face.within.push_back(skull);
  // Borrowing the skull's normal lets the shading run on unbroken across the border between
  // plumage and face.
  face.normalFrom = headIndex;
  face.brighten = 0.3;
  parts->push_back(face);

  // The dark stripe runs back from the eye across the white cheek.
  const Vec2 eyeAt = head.At(4.6, -1.2);
  Part stripe;
  stripe.shape = Shape::Capsule(eyeAt, head.At(-3.2, 0.6), 0.75);
  stripe.within.push_back(skull);
  // Four equal entries give a flat colour whatever the light.
  stripe.material = Material{{kStripe, kStripe, kStripe, kStripe}};
  parts->push_back(stripe);

  switch (eye) {
    case Eye::kOpen:
    case Eye::kWide: {
      const double r = eye == Eye::kWide ? 2.3 : 1.9;
      // Ring, eye and glint go in this order because later parts cover earlier ones: only 0.6 of
      // the ring is left showing.
      Part ring = Plain(Shape::Ellipse(eyeAt, r + 0.6, r + 0.6),
                        {{kEyeRing, kEyeRing, kEyeRing, kEyeRing}});
      parts->push_back(ring);
      parts->push_back(Plain(Shape::Ellipse(eyeAt, r, r), kEyeDark));
      parts->push_back(
          Plain(Shape::Ellipse(head.At(4.0, -2.0), 0.7, 0.7), {{kGlint, kGlint, kGlint, kGlint}}));
      break;
    }
    case Eye::kHappy:
      // Closed in a smile: an upturned arc.
      parts->push_back(
          Plain(Shape::Capsule(head.At(2.4, -0.4), head.At(4.6, -2.4), 0.7), kEyeDark));
      parts->push_back(
          Plain(Shape::Capsule(head.At(4.6, -2.4), head.At(6.8, -0.4), 0.7), kEyeDark));
      break;
    case Eye::kClosed:
      parts->push_back(
          Plain(Shape::Capsule(head.At(2.4, -1.0), head.At(6.8, -0.6), 0.7), kEyeDark));
      break;
    case Eye::kSad:
      // Drooping lid, heavy and low.
      parts->push_back(
          Plain(Shape::Capsule(head.At(2.6, -2.4), head.At(6.6, -0.6), 0.7), kEyeDark));
      parts->push_back(Plain(Shape::Ellipse(head.At(4.8, 0.4), 1.3, 1.0), kEyeDark));
      break;
  }

  // The beak: tall at the face, striped grey, yellow, red, orange, red to the tip.
  const Frame beak{head.At(8.8, 1.8), degrees};
  const Vec2 hinge = beak.At(0, 1.0);
  auto paintBeak = [beak](Vec2 p, int shade, bool odd) {
    // The stripes depend on the distance along the beak in its own frame, so they turn with the
    // head.
    const double x = beak.Local(p).x;
    if (x < 1.6) {
      return kGreyBeak.shades[shade];
    }
    if (x < 2.5) {
      // One step lighter than the light asks for, capped at 3 to stay inside the table.
      return kYellow.shades[shade < 3 ? shade + 1 : 3];
    }
    if (x < 5.4) {
      return kRed.shades[shade];
    }
    if (x < 7.6) {
      return Orange(shade, odd);
    }
    return kRed.shades[shade];
  };
  const Shape beakBulge = Shape::Ellipse(beak.At(3.0, 0.0), 10.0, 8.0, degrees);
  std::vector<Vec2> upper = {beak.At(-2.0, -7.4), beak.At(2.0, -7.6),  beak.At(5.5, -6.0),
                             beak.At(8.5, -3.5),  beak.At(11.0, -0.6), beak.At(12.0, 1.4),
                             beak.At(10.5, 1.5),  beak.At(-2.0, 1.0)};
  // The jaw turns about the hinge; a positive `beakOpen` swings its tip down.
  const Frame jaw{hinge, degrees + beakOpen};
  std::vector<Vec2> lower = {jaw.At(-2.0, 0.0), jaw.At(10.4, 0.5), jaw.At(8.5, 2.6),
                             jaw.At(5.5, 4.4),  jaw.At(2.2, 5.6),  jaw.At(-2.0, 6.2)};
  const int bulgeIndex = static_cast<int>(parts->size());
  Part bulge;  // carries the beak's curve for shading; shows nowhere by itself
  bulge.shape = beakBulge;
  // Covers rejects a hidden part, yet RenderParts still reads its shape through `normalFrom`.
  // Polygons have a flat normal of their own, so without this the beak would have no roundness.
  bulge.shown = false;
  parts->push_back(bulge);
  Part lowerPart;
  lowerPart.shape = Shape::Polygon(lower);
  lowerPart.normalFrom = bulgeIndex;
  lowerPart.paint = [paintBeak](Vec2 p, int shade, bool odd) {
    // The lower half is one shade darker than the upper; shade 0 stays 0.
    return paintBeak(p, shade > 0 ? shade - 1 : 0, odd);
  };
  lowerPart.edge = 19;
  parts->push_back(lowerPart);
  Part upperPart;
  upperPart.shape = Shape::Polygon(upper);
  upperPart.normalFrom = bulgeIndex;
  upperPart.paint = paintBeak;
  // The upper half comes later in the list, so its edge falls on the line between the halves, and
  // only once the beak is open by more than 4 degrees.
  upperPart.edge = beakOpen > 4 ? kInk : 0;
  parts->push_back(upperPart);
}

}  // namespace

std::vector<Part> BuildPuffin(const PuffinPose& pose) {
  std::vector<Part> parts;
  // Width and height change in opposite directions: a squash of 0.2 gives 18.6 by 12.
  const double rx = 15.5 * (1 + pose.squash);
  const double ry = 15.0 * (1 - pose.squash);
  const Frame hip{pose.hip, pose.lean};
  // The centre sits one `ry` above the hip, so the bottom of the body stays on the hip however it
  // is squashed or leaned.
  const Vec2 bodyCentre = hip.At(0, -ry);
  const Frame body{bodyCentre, pose.lean};

  // The order of the calls from here on is the depth order. The far wing goes first and is
  // darkened; the near wing goes last and is brightened.
  if (pose.showBackWing) {
    AddWing(&parts, body, {-1.0, -ry * 0.55}, pose.backWing, pose.backSpread, -0.25);
  }
  // The hips move with the body, but the heels are given in frame coordinates and stay where the
  // pose puts them.
  AddFoot(&parts, body.At(-4.5, ry * 0.7), pose.backFoot, pose.backToe);
  AddFoot(&parts, body.At(3.5, ry * 0.7), pose.frontFoot, pose.frontToe);

  const int bodyIndex = static_cast<int>(parts.size());
  const Shape bodyShape = Shape::Ellipse(bodyCentre, rx, ry, pose.lean);
  parts.push_back(Plain(bodyShape, kPlumage));
  Part belly = Plain(Shape::Ellipse(body.At(4.8, 3.6), rx * 0.78, ry * 0.8, pose.lean), kWhite);
  belly.within.push_back(bodyShape);
  belly.normalFrom = bodyIndex;
  belly.brighten = 0.3;
  parts.push_back(belly);

  // Using `ry` here lowers the head along with a squashed body.
  const Vec2 headCentre = body.At(3.5, -ry - 1.5 - pose.headRaise);
  AddHead(&parts, headCentre, pose.lean + pose.headTilt, pose.eye, pose.beakOpen);

  AddWing(&parts, body, {-2.5, -ry * 0.5}, pose.frontWing, pose.frontSpread, 0.2);
  return parts;
}

std::vector<Part> BuildPuffinHead(Vec2 centre, double tilt, Eye eye, double beakOpen) {
  std::vector<Part> parts;
  AddHead(&parts, centre, tilt, eye, beakOpen);
  return parts;
}

}  // namespace sprites
