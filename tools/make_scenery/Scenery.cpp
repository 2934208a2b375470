// The score digits, the match banners and the title pictures: sprites in the lower half of
// the palette with 0 transparent; the intro picture in the upper half.
#include "make_scenery/Scenery.h"

#include <algorithm>
#include <cmath>

#include "common/Palette.h"
#include "make_scenery/PixelArt.h"
#include "resources/ResourceIds.h"

#ifndef PV_SOURCE_RESOURCES
#define PV_SOURCE_RESOURCES "resources"
#endif

namespace scenery {
namespace {

using tools::IndexedImage;
namespace ramp = tools::ramp;

constexpr uint8_t kBlack = 1;

constexpr uint8_t Lo(int rampStart, int k) {
  return static_cast<uint8_t>(tools::RampIndex(rampStart, k, 0));
}
constexpr uint8_t Up(int rampStart, int k) {
  return static_cast<uint8_t>(tools::RampIndex(rampStart, k, 1));
}

constexpr double kPi = 3.14159265358979323846;

const char32_t kModeOne[] = U"单人游戏";
const char32_t kModeTwo[] = U"双人游戏";
const char32_t kVersus[] = U"对";
// The same pictures for the English game (--lang en).
const char32_t kModeOneEnglish[] = U"1 Player";
const char32_t kModeTwoEnglish[] = U"2 Players";
const char32_t kVersusEnglish[] = U"VS";
const char32_t kTitle[] = U"Puffin Volley";
const char32_t kCaption[] = U"Beach Volleyball";
const char32_t kCredits[] = U"Puffin Volley  (C) 2026  The Puffin Volley Team";

Material Sunny() {
  return {
      {Lo(ramp::kRed, 6), Lo(ramp::kYellow, 7), Lo(ramp::kYellow, 8), Lo(ramp::kPaleYellow, 8)}};
}
Material Snow() {
  return {{Lo(ramp::kPaleBlue, 5), Lo(ramp::kPaleBlue, 7), Lo(ramp::kGrey, 8), Lo(ramp::kGrey, 8)}};
}
Material Sea() {
  return {{Lo(ramp::kAzure, 5), Lo(ramp::kCyan, 6), Lo(ramp::kCyan, 8), Lo(ramp::kPaleCyan, 8)}};
}
Material Coral() {
  return {{Lo(ramp::kRed, 5), Lo(ramp::kRed, 7), Lo(ramp::kPaleRed, 7), Lo(ramp::kPaleRed, 8)}};
}

// 123: the digits 0 to 9, 32 x 32 each, big enough to read across the court.
IndexedImage Digits(const tools::Unifont& font) {
  IndexedImage sheet(320, 32, 0);
  TextStyle style{3, 3, true, 1, 4};
  style.plainZero = true;
  for (int d = 0; d < 10; ++d) {
    const std::u32string text(1, static_cast<char32_t>(U'0' + d));
    const IndexedImage digit = BigText(font, text, style, Sunny(), 1, 1, kBlack, kBlack);
    IndexedImage cell(32, 32, 0);
    PasteCentred(cell, digit);
    sheet.Paste(cell, 32 * d, 0, 0);
  }
  return sheet;
}

// The banners are tall bold letters: glyph pixels doubled upwards.
IndexedImage Banner(const tools::Unifont& font, const std::u32string& text, int width, int height,
                    int scaleX, const Material& material) {
  IndexedImage banner(width, height, 0);
  const TextStyle style{scaleX, 2, true, 1, 3};
  PasteCentred(banner, BigText(font, text, style, material, 1, 1, kBlack, kBlack));
  return banner;
}

// 113: a red burst with the word for versus on it.
IndexedImage Burst(const tools::Unifont& font, const std::u32string& versus) {
  IndexedImage image(160, 160, 0);
  std::vector<double> xs, ys;
  const int points = 14;
  for (int i = 0; i < 2 * points; ++i) {
    const double a = kPi * i / points - kPi / 2;
    const double r = (i % 2 == 0) ? 78.5 : (i % 4 == 1 ? 54.0 : 58.0);
    xs.push_back(80 + r * std::cos(a));
    ys.push_back(80 + r * std::sin(a));
  }
  Mask star(160, 160);
  FillPolygon(star, xs, ys);
  const Mask body = star.Minus(star.Grown(1, false).Minus(star).Grown(1, false));
  PaintMask(image, star, kBlack);
  // Rings from a hot centre to a deep red edge; light from the top left shifts the centre.
  const uint8_t rings[] = {Lo(ramp::kRed, 5), Lo(ramp::kRed, 6), Lo(ramp::kRed, 7),
                           Lo(ramp::kRed, 8), Lo(ramp::kPaleRed, 8)};
  for (int y = 0; y < 160; ++y) {
    for (int x = 0; x < 160; ++x) {
      if (!body.On(x, y)) {
        continue;
      }
      const double dx = x + 0.5 - 74, dy = y + 0.5 - 74;
      const double d = std::sqrt(dx * dx + dy * dy);
      int ring = d < 30 ? 4 : d < 44 ? 3 : d < 56 ? 2 : d < 66 ? 1 : 0;
      // The spikes' edges catch the light on the top left and fall dark on the bottom right.
      if (!body.On(x, y - 1) || !body.On(x - 1, y)) {
        ring = std::min(ring + 2, 3);
      } else if (!body.On(x, y + 1) || !body.On(x + 1, y)) {
        ring = 0;
      }
      image.Set(x, y, ring == 0 ? Lo(ramp::kRed, 4) : rings[ring]);
    }
  }
  // A dark streak down the middle of every spike.
  for (int i = 0; i < points; ++i) {
    const double a = 2 * kPi * i / points - kPi / 2;
    for (double r = 60; r < 70; r += 0.5) {
      const int x = static_cast<int>(80 + r * std::cos(a));
      const int y = static_cast<int>(80 + r * std::sin(a));
      if (body.On(x, y)) {
        image.Set(x, y, Lo(ramp::kRed, 4));
      }
    }
  }
  const TextStyle big{5, 5, true, 1, 4};
  PasteCentred(image, BigText(font, versus, big, Sunny(), 2, 3, kBlack, Lo(ramp::kRed, 3)), 0, -1);
  return image;
}

// 119: the title as a sticker: warm "Puffin", sea-blue "Volley", each letter outlined in
// black, rimmed in white, outlined again and lifted off the page by a deep extruded edge.
IndexedImage Logo(const tools::Unifont& font) {
  IndexedImage image(276, 79, 0);
  const TextStyle style{3, 4, false, 1, 5, 2};
  const Mask ink = TextMask(font, kTitle, style);
  const int firstWord = TextMask(font, U"Puffin", style).Width();
  const int x0 = (276 - ink.Width()) / 2 - 2;
  const int y0 = (79 - ink.Height()) / 2 - 2;
  const Mask body = Placed(ink, 276, 79, x0, y0);
  const Mask line = body.Grown(1, false);
  const Mask rim = line.Grown(2, true);
  const Mask outer = rim.Grown(1, false);
  for (int d = 4; d >= 1; --d) {
    PaintMask(image, outer.Shifted(d, d), d == 4 ? kBlack : Lo(ramp::kBlue, 2 + d / 2));
  }
  PaintMask(image, outer.Shifted(4, 4).Grown(1, false).Minus(outer), kBlack);
  PaintMask(image, outer, kBlack);
  ShadeBody(image, rim,
            {{Lo(ramp::kPaleBlue, 6), Lo(ramp::kGrey, 7), Lo(ramp::kGrey, 8), Lo(ramp::kGrey, 8)}});
  PaintMask(image, line, kBlack);
  Mask puffin(276, 79), volley(276, 79);
  for (int y = 0; y < 79; ++y) {
    for (int x = 0; x < 276; ++x) {
      if (body.On(x, y)) {
        (x < x0 + firstWord ? puffin : volley).Set(x, y);
      }
    }
  }
  ShadeBands(
      image, puffin,
      {{Lo(ramp::kRed, 5), Lo(ramp::kRed, 8), Lo(ramp::kYellow, 8), Lo(ramp::kPaleYellow, 8)}});
  ShadeBands(
      image, volley,
      {{Lo(ramp::kBlue, 5), Lo(ramp::kAzure, 8), Lo(ramp::kPaleBlue, 8), Lo(ramp::kGrey, 8)}});
  // A glint across the upper part of the letters.
  int l, t, r, b;
  body.Bounds(&l, &t, &r, &b);
  const int glint = t + (b - t) / 3;
  for (int x = l; x <= r; ++x) {
    if (body.On(x, glint) && body.On(x - 1, glint) && body.On(x + 1, glint)) {
      image.Set(x, glint, x < x0 + firstWord ? Lo(ramp::kPaleYellow, 8) : Lo(ramp::kGrey, 8));
    }
  }
  return image;
}

// A ribbon with folded tails, for the caption.
IndexedImage Ribbon(int width, int height, const Material& cloth) {
  IndexedImage image(width, height, 0);
  Mask band(width, height);
  Mask tails(width, height);
  for (int y = 4; y < height - 4; ++y) {
    for (int x = 14; x < width - 14; ++x) {
      band.Set(x, y);
    }
  }
  for (int y = 8; y < height; ++y) {
    for (int x = 0; x < 22; ++x) {
      // Swallow-tail notch on the outer end.
      const int notch = std::abs(y - (8 + height) / 2);
      if (x >= 10 - notch * 10 / ((height - 8) / 2)) {
        tails.Set(x, y);
        tails.Set(width - 1 - x, y);
      }
    }
  }
  const Mask tailBody = tails.Minus(band);
  PaintMask(image, tailBody.Grown(1, false), kBlack);
  ShadeBody(image, tailBody, {{cloth.shades[0], cloth.shades[0], cloth.shades[1]}});
  PaintMask(image, band.Grown(1, false), kBlack);
  ShadeBody(image, band, cloth);
  return image;
}

// 115: the caption above the logo.
IndexedImage Caption(const tools::Unifont& font) {
  IndexedImage image = Ribbon(
      200, 32,
      {{Lo(ramp::kBlue, 5), Lo(ramp::kAzure, 6), Lo(ramp::kAzure, 7), Lo(ramp::kPaleBlue, 8)}});
  const TextStyle style{1, 1, true, 1, 4};
  PasteCentred(image, BigText(font, kCaption, style, Snow(), 1, 0, kBlack, kBlack), 0, -2);
  return image;
}

// One line of the mode menu: a rounded button with the mode's name.
IndexedImage MenuItem(const tools::Unifont& font, const std::u32string& text,
                      const Material& button) {
  IndexedImage item(120, 20, 0);
  Mask shape(120, 20);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 120; ++x) {
      const int cx = x < 8 ? 8 - x : x > 111 ? x - 111 : 0;
      const int cy = y < 8 ? 8 - y : y > 11 ? y - 11 : 0;
      if (cx * cx + cy * cy <= 72) {
        shape.Set(x, y);
      }
    }
  }
  PaintMask(item, shape, kBlack);
  const Mask inside = shape.Minus(shape.Grown(1, false).Minus(shape).Grown(1, false));
  ShadeBody(item, inside, button);
  // A ball at the left end marks the line.
  Mask ball(120, 20);
  FillEllipse(ball, 12, 10, 5, 5);
  PaintMask(item, ball, kBlack);
  ShadeBody(item, ball.Minus(ball.Grown(1, false).Minus(ball).Grown(1, false)), Snow());
  const TextStyle style{1, 1, true, 1, 4};
  const IndexedImage label = BigText(font, text, style, Snow(), 1, 0, kBlack, kBlack);
  item.Paste(label, 62 - label.Width() / 2 + 6, (20 - label.Height()) / 2, 0);
  return item;
}

// 125: the two mode names, and below them small pieces that are kept but not drawn.
IndexedImage ModeMenu(const tools::Unifont& font, const std::u32string& one,
                      const std::u32string& two) {
  IndexedImage image(120, 56, 0);
  image.Paste(MenuItem(font, one, Coral()), 0, 0, 0);
  image.Paste(MenuItem(font, two, Sea()), 0, 20, 0);
  // Spare pieces: a cursor ball and an arrow.
  Mask ball(120, 56);
  FillEllipse(ball, 8, 48, 6, 6);
  PaintMask(image, ball, kBlack);
  ShadeBody(image, ball.Minus(ball.Grown(1, false).Minus(ball).Grown(1, false)), Sunny());
  Mask arrow(120, 56);
  FillPolygon(arrow, {20, 30, 20}, {42, 48, 54});
  PaintMask(image, arrow.Grown(1, false), kBlack);
  ShadeBody(image, arrow, Sunny());
  return image;
}

// 126: the credits line on a dark band so it reads over the moving background.
IndexedImage Credits(const tools::Unifont& font) {
  IndexedImage image(360, 20, 0);
  Mask band(360, 20);
  for (int y = 1; y < 19; ++y) {
    for (int x = 0; x < 360; ++x) {
      const int cx = x < 9 ? 9 - x : x > 350 ? x - 350 : 0;
      const int cy = y < 10 ? 10 - y : y > 9 ? y - 9 : 0;
      if (cx * cx + cy * cy <= 81) {
        band.Set(x, y);
      }
    }
  }
  PaintMask(image, band, kBlack);
  PaintMask(image, band.Minus(band.Grown(1, false).Minus(band).Grown(2, false)),
            Lo(ramp::kBlue, 3));
  const TextStyle style{1, 1, false, 1, 4};
  PasteCentred(image, BigText(font, kCredits, style,
                              {{Lo(ramp::kGrey, 7), Lo(ramp::kGrey, 8), Lo(ramp::kGrey, 8)}}, 1, 0,
                              kBlack, kBlack));
  return image;
}

// A volleyball: panels in three colours around the sphere, lit from the top left.
void PaintVolleyball(IndexedImage& image, double cx, double cy, double radius, double turn,
                     double tilt) {
  const uint8_t panels[3][4] = {
      {Up(ramp::kGrey, 5), Up(ramp::kGrey, 6), Up(ramp::kGrey, 7), Up(ramp::kGrey, 8)},
      {Up(ramp::kYellow, 5), Up(ramp::kYellow, 6), Up(ramp::kYellow, 7), Up(ramp::kPaleYellow, 8)},
      {Up(ramp::kBlue, 5), Up(ramp::kAzure, 6), Up(ramp::kAzure, 7), Up(ramp::kPaleBlue, 8)}};
  const int x0 = static_cast<int>(cx - radius - 2), x1 = static_cast<int>(cx + radius + 2);
  const int y0 = static_cast<int>(cy - radius - 2), y1 = static_cast<int>(cy + radius + 2);
  const double c = std::cos(turn), s = std::sin(turn);
  const double ct = std::cos(tilt), st = std::sin(tilt);
  auto panelAt = [&](double px, double py, int* shade) {
    const double u = (px - cx) / radius, v = (py - cy) / radius;
    const double rr = u * u + v * v;
    if (rr > 1.0) {
      return -1;
    }
    const double w = std::sqrt(1.0 - rr);
    const double light = (-0.55 * u - 0.6 * v + 0.58 * w);
    *shade = light > 0.72 ? 3 : light > 0.4 ? 2 : light > 0.05 ? 1 : 0;
    // Turn the ball, then find the cube face and which of its three bands.
    const double a = c * u - s * w, d0 = s * u + c * w;
    const double b = ct * v - st * d0, d = st * v + ct * d0;
    const double aa = std::abs(a), ab = std::abs(b), ad = std::abs(d);
    int face, band;
    if (aa >= ab && aa >= ad) {
      face = 0;
      band = static_cast<int>(std::floor((b / aa + 1) * 1.5));
    } else if (ab >= ad) {
      face = 1;
      band = static_cast<int>(std::floor((d / ab + 1) * 1.5));
    } else {
      face = 2;
      band = static_cast<int>(std::floor((a / ad + 1) * 1.5));
    }
    return face * 3 + std::min(band, 2);
  };
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      int shade = 0;
      const int p = panelAt(x + 0.5, y + 0.5, &shade);
      if (p < 0) {
        int dummy;
        // The outline: just outside the ball.
        if (panelAt(x + 1.5, y + 0.5, &dummy) >= 0 || panelAt(x - 0.5, y + 0.5, &dummy) >= 0 ||
            panelAt(x + 0.5, y + 1.5, &dummy) >= 0 || panelAt(x + 0.5, y - 0.5, &dummy) >= 0) {
          image.Set(x, y, Up(ramp::kGrey, 1));
        }
        continue;
      }
      int right = 0, down = 0;
      const int pr = panelAt(x + 1.5, y + 0.5, &right);
      const int pd = panelAt(x + 0.5, y + 1.5, &down);
      const bool seam = (pr >= 0 && pr != p) || (pd >= 0 && pd != p);
      // The middle band of each face takes the face colour, the outer two are white.
      const int colour = (p % 3 == 1) ? 1 + (p / 3) % 2 : 0;
      image.Set(x, y, seam ? Up(ramp::kGrey, 2 + shade) : panels[colour][shade]);
    }
  }
}

// 121: three volleyballs resting in a pile on the intro's black.
IndexedImage Intro() {
  IndexedImage image(88, 110, 0);
  // A soft shadow on the ground below the pile.
  Mask shadow(88, 110);
  FillEllipse(shadow, 44, 101, 40, 5);
  PaintMask(image, shadow, Up(ramp::kGrey, 1));
  PaintVolleyball(image, 23, 79, 20, 0.4, 0.5);
  PaintVolleyball(image, 65, 79, 20, 1.7, -0.4);
  PaintVolleyball(image, 44, 43, 20, 2.6, 0.8);
  // A glint on the top ball.
  image.Set(34, 30, Up(ramp::kGrey, 8));
  return image;
}

}  // namespace

std::u32string TextCharacters() {
  std::u32string all;
  for (const char32_t* text :
       {kModeOne, kModeTwo, kVersus, kModeOneEnglish, kModeTwoEnglish, kVersusEnglish, kTitle,
        kCaption, kCredits, U"0123456789GO!Ready?Game Set!"}) {
    all += text;
  }
  return all;
}

IndexedImage MakeDigits(const tools::Unifont& font) {
  return Digits(font);
}

bool MakeScenery(const tools::Unifont& font, std::vector<Picture>* pictures) {
  pictures->clear();
  for (char32_t c : TextCharacters()) {
    if (c != U' ' && font.Find(c) == nullptr) {
      return false;
    }
  }
  std::vector<Picture> out;
  out.push_back({pv::IDB_COURT, MakeCourtPieces(), {}});
  out.push_back({pv::IDB_TITLE_BURST, Burst(font, kVersus), {}});
  out.push_back({pv::IDB_TITLE_CAPTION, Caption(font), {}});
  out.push_back({pv::IDB_TITLE_LOGO, Logo(font), {}});
  out.push_back({pv::IDB_INTRO, Intro(), {}});
  out.push_back({pv::IDB_GO, Banner(font, U"GO!", 96, 24, 2, Sunny()), {}});
  out.push_back({pv::IDB_DIGITS, Digits(font), {}});
  out.push_back({pv::IDB_READY, Banner(font, U"Ready?", 80, 24, 1, Snow()), {}});
  out.push_back({pv::IDB_TITLE_MENU, ModeMenu(font, kModeOne, kModeTwo), {}});
  out.push_back({pv::IDB_CREDITS, Credits(font), {}});
  out.push_back({pv::IDB_GAME_SET, Banner(font, U"Game Set!", 96, 24, 1, Coral()), {}});
  // The English game's pictures with words. The credits line is in English already and serves
  // both.
  out.push_back({pv::IDB_TITLE_BURST_ENGLISH, Burst(font, kVersusEnglish), {}});
  out.push_back({pv::IDB_TITLE_MENU_ENGLISH, ModeMenu(font, kModeOneEnglish, kModeTwoEnglish), {}});
  *pictures = std::move(out);
  return true;
}

std::string SourceResourceDir() {
  return PV_SOURCE_RESOURCES;
}

}  // namespace scenery
