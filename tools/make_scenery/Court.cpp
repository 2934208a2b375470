// SPDX-License-Identifier: GPL-3.0-or-later
// Bitmap 106: the court's tiles, post, wave, cloud and the horizon strip, all in the upper half
// of the palette (0 transparent, 1 black), so the scenery fades apart from the sprites.
#include <algorithm>
#include <cmath>

#include "common/Palette.h"
#include "make_scenery/PixelArt.h"
#include "make_scenery/Scenery.h"

namespace scenery {
namespace {

using tools::IndexedImage;
namespace ramp = tools::ramp;

constexpr uint8_t kBlack = 1;

constexpr uint8_t Up(int rampStart, int k) {
  return static_cast<uint8_t>(tools::RampIndex(rampStart, k, 1));
}

// The scenery's colours.
constexpr uint8_t kSky = Up(ramp::kAzure, 8);
constexpr uint8_t kSandLight = Up(ramp::kPaleYellow, 8);
constexpr uint8_t kSand = Up(ramp::kPaleYellow, 7);
constexpr uint8_t kSandDark = Up(ramp::kPaleYellow, 6);
constexpr uint8_t kSandDeep = Up(ramp::kPaleYellow, 5);
constexpr uint8_t kWhite = Up(ramp::kGrey, 8);
constexpr uint8_t kLightGrey = Up(ramp::kGrey, 7);
constexpr uint8_t kCloudShade = Up(ramp::kPaleBlue, 7);
constexpr uint8_t kCloudDeep = Up(ramp::kPaleBlue, 6);
constexpr uint8_t kCloudEdge = Up(ramp::kPaleBlue, 5);

constexpr double kPi = 3.14159265358979323846;

// Grains of sand: a lit grain with its shadow below and right; wraps at 16 so tiles butt.
void PaintSand(IndexedImage& image, int x0, int y0, uint32_t seed) {
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      image.Set(x0 + x, y0 + y, kSand);
    }
  }
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const uint32_t n = Noise(x, y, seed);
      if (n < 18) {
        image.Set(x0 + x, y0 + y, kSandLight);
        image.Set(x0 + ((x + 1) & 15), y0 + ((y + 1) & 15), kSandDark);
      } else if (n < 24) {
        image.Set(x0 + x, y0 + y, kSandDark);
      }
    }
  }
}

constexpr uint32_t kSandSeed = 7;

void PaintSandTile(IndexedImage& image, int x0, int y0) {
  PaintSand(image, x0, y0, kSandSeed);
}

// The court line crosses the tile in rows 5 to 8; `from` and `to` bound it for the end tiles,
// whose outer end is rounded off.
void PaintCourtLine(IndexedImage& image, int x0, int y0, int from, int to) {
  PaintSandTile(image, x0, y0);
  for (int x = from; x <= to; ++x) {
    const bool end = (x == from && from > 0) || (x == to && to < 15);
    if (!end) {
      image.Set(x0 + x, y0 + 5, kWhite);
    }
    image.Set(x0 + x, y0 + 6, kWhite);
    image.Set(x0 + x, y0 + 7, kLightGrey);
    if (!end) {
      image.Set(x0 + x, y0 + 8, kSandDark);
    }
  }
}

// A marker peg where the court line ends: a red stake with a white band.
void PaintPeg(IndexedImage& image, int x0, int y0, int px) {
  const uint8_t shades[] = {Up(ramp::kRed, 4), Up(ramp::kRed, 6), Up(ramp::kPaleRed, 7)};
  for (int y = 1; y <= 10; ++y) {
    image.Set(x0 + px - 1, y0 + y, kBlack);
    image.Set(x0 + px + 3, y0 + y, kBlack);
    for (int i = 0; i < 3; ++i) {
      uint8_t c = shades[2 - i];
      if (y == 4 || y == 5) {
        c = i == 0 ? kWhite : i == 1 ? kLightGrey : Up(ramp::kGrey, 6);
      }
      image.Set(x0 + px + i, y0 + y, c);
    }
  }
  for (int i = -1; i <= 3; ++i) {
    image.Set(x0 + px + i, y0 + 0, kBlack);
  }
  for (int i = 0; i <= 2; ++i) {
    image.Set(x0 + px + i, y0 + 11, kSandDeep);
  }
  image.Set(x0 + px - 1, y0 + 0, kSand);
  image.Set(x0 + px + 3, y0 + 0, kSand);
}

// The row in front of the court lines: the dry, rippled sand at the top of the beach.
void PaintBorderTile(IndexedImage& image, int x0, int y0) {
  PaintSand(image, x0, y0, 11);
  for (int x = 0; x < 16; ++x) {
    // A ripple left by the wind, one crest per tile.
    const int crest = 2 + static_cast<int>(std::lround(1.5 * std::sin(2 * kPi * x / 16.0)));
    image.Set(x0 + x, y0 + crest, kSandLight);
    image.Set(x0 + x, y0 + crest + 1, kSandDark);
    const int crest2 = 10 + static_cast<int>(std::lround(1.5 * std::sin(2 * kPi * (x + 8) / 16.0)));
    image.Set(x0 + x, y0 + crest2, kSandLight);
    image.Set(x0 + x, y0 + crest2 + 1, kSandDark);
  }
}

// Net post: red and white bands with the light on the left, outlined in black.
void PaintPostPiece(IndexedImage& image, int x0, int y0) {
  const uint8_t red[] = {Up(ramp::kPaleRed, 7), Up(ramp::kRed, 7), Up(ramp::kRed, 6),
                         Up(ramp::kRed, 4)};
  const uint8_t white[] = {kWhite, kWhite, kLightGrey, Up(ramp::kGrey, 6)};
  for (int y = 0; y < 8; ++y) {
    image.Set(x0 + 1, y0 + y, kBlack);
    image.Set(x0 + 6, y0 + y, kBlack);
    for (int i = 0; i < 4; ++i) {
      image.Set(x0 + 2 + i, y0 + y, y < 4 ? white[i] : red[i]);
    }
  }
}

void PaintPostCap(IndexedImage& image, int x0, int y0) {
  Mask ball(8, 8);
  FillEllipse(ball, 4, 3.5, 3.6, 3.6);
  Mask piece = ball;
  for (int y = 4; y < 8; ++y) {
    for (int x = 1; x <= 6; ++x) {
      piece.Set(x, y);
    }
  }
  IndexedImage cap(8, 8);
  PaintMask(cap, piece, kBlack);
  // The pole itself below the knob.
  for (int y = 6; y < 8; ++y) {
    const uint8_t shades[] = {kWhite, kWhite, kLightGrey, Up(ramp::kGrey, 6)};
    for (int i = 0; i < 4; ++i) {
      cap.Set(2 + i, y, shades[i]);
    }
  }
  const Mask inner = ball.Minus(ball.Grown(1, false).Minus(ball).Grown(1, false));
  ShadeBody(cap, inner,
            {{Up(ramp::kYellow, 5), Up(ramp::kYellow, 7), Up(ramp::kYellow, 8),
              Up(ramp::kPaleYellow, 8)}});
  cap.Set(3, 2, kWhite);
  image.Paste(cap, x0, y0, 0);
}

// One piece of the surf washing over the sand: a foam crest on green-blue water.
void PaintWavePiece(IndexedImage& image, int x0, int y0) {
  for (int x = 0; x < 16; ++x) {
    const double s = std::sin(kPi * (x + 0.5) / 16.0);
    const int top = 5 - static_cast<int>(std::lround(4.0 * s));
    image.Set(x0 + x, y0 + top, Up(ramp::kAzure, 4));
    image.Set(x0 + x, y0 + top + 1, kWhite);
    image.Set(x0 + x, y0 + top + 2, kWhite);
    image.Set(x0 + x, y0 + top + 3, Up(ramp::kPaleCyan, 7));
    image.Set(x0 + x, y0 + top + 4, Up(ramp::kPaleCyan, 6));
    for (int y = top + 5; y < 32; ++y) {
      uint8_t c = y < 14 ? Up(ramp::kCyan, 6) : y < 22 ? Up(ramp::kCyan, 5) : Up(ramp::kAzure, 5);
      // Streaks of light on the water, repeating with the piece.
      const int streak = (x + 2 * y) % 16;
      if ((y == 10 || y == 17 || y == 25) && streak < 6) {
        c = Up(ramp::kPaleCyan, 7);
      } else if ((y == 11 || y == 18 || y == 26) && streak < 6) {
        c = Up(ramp::kCyan, 4);
      }
      image.Set(x0 + x, y0 + y, c);
    }
  }
}

// A cumulus made of balls of vapour, lit from the top left: each pixel takes the shading of the
// ball nearest the viewer there, so the puffs overlap with soft creases; the base is flat.
void PaintCloud(IndexedImage& image, const std::vector<double>& circles, int flatBottom) {
  const int w = image.Width(), h = image.Height();
  Mask body(w, h);
  std::vector<int> shade(static_cast<size_t>(w) * h, 0);
  for (int y = 0; y < std::min(h, flatBottom); ++y) {
    for (int x = 0; x < w; ++x) {
      double best = -1, nx = 0, ny = 0, nz = 0;
      for (size_t i = 0; i + 2 < circles.size(); i += 3) {
        const double dx = (x + 0.5 - circles[i]) / circles[i + 2];
        const double dy = (y + 0.5 - circles[i + 1]) / circles[i + 2];
        const double rr = dx * dx + dy * dy;
        if (rr > 1.0) {
          continue;
        }
        const double z = std::sqrt(1.0 - rr) * circles[i + 2];
        if (z > best) {
          best = z;
          nx = dx;
          ny = dy;
          nz = std::sqrt(1.0 - rr);
        }
      }
      if (best < 0) {
        continue;
      }
      body.Set(x, y);
      const double light = -0.55 * nx - 0.65 * ny + 0.52 * nz;
      shade[y * w + x] = light > 0.45 ? 3 : light > 0.1 ? 2 : light > -0.25 ? 1 : 0;
    }
  }
  const uint8_t shades[] = {kCloudDeep, kCloudShade, kLightGrey, kWhite};
  PaintMask(image, body.Grown(1, false).Minus(body), kCloudEdge);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (body.On(x, y)) {
        // The flat underside lies in shadow.
        const int k = body.On(x, y + 2) ? shade[y * w + x] : std::min(shade[y * w + x], 0);
        image.Set(x, y, shades[k]);
      }
    }
  }
}

void PaintCloudPiece(IndexedImage& image, int x0, int y0) {
  IndexedImage cloud(48, 24);
  PaintCloud(cloud, {11, 15, 7, 20, 10, 8.5, 30, 8.5, 7.5, 38.5, 13.5, 6.5, 25, 16, 7, 16, 17, 6},
             22);
  image.Paste(cloud, x0, y0, 0);
}

// Height of the far range (rows from the top of the shown strip) at column x.
double FarRidge(int x) {
  return 14 + 6 * std::sin(x * 0.021 + 0.6) + 4 * std::sin(x * 0.057 + 1.9) +
         2.2 * std::sin(x * 0.13 + 0.3) - 9 * std::exp(-std::pow((x - 300) / 28.0, 2)) -
         5 * std::exp(-std::pow((x - 70) / 22.0, 2));
}

double NearRidge(int x) {
  return 26 + 3.5 * std::sin(x * 0.034 + 2.2) + 2.5 * std::sin(x * 0.081 + 0.4) +
         1.3 * std::sin(x * 0.21 + 1.1) - 5 * std::exp(-std::pow((x - 150) / 30.0, 2)) -
         3 * std::exp(-std::pow((x - 390) / 25.0, 2));
}

// Shading of a ridge column: the side that faces left catches the light.
// Shading of a ridge: the slopes that face left catch the light. The slope is taken over a
// few columns and the faces run down diagonally, with a checker dither where two shades meet.
uint8_t RidgeShade(double (*ridge)(int), int x, int y, int top, const uint8_t shades[4]) {
  const int depth = y - top;
  const int at = x - depth / 3;  // faces lean down to the left, as sunlit faces do
  const double slope = (ridge(at + 3) - ridge(at - 3)) / 6.0;  // negative: rising to the right
  const double dither = ((x + y) & 1) ? 0.12 : -0.12;
  const double light = 1.9 - slope * 2.2 - depth * 0.045 + dither;
  const int k = std::clamp(static_cast<int>(std::floor(light)), 0, 3);
  return shades[Noise(x, y, 5) < 14 ? std::max(0, k - 1) : k];
}

void PaintHorizon(IndexedImage& image, int y0) {
  // y0 is the strip's first row; the game shows its rows 8 to 71, of which the last four lie
  // under the border row. Rows are counted from the first shown row below.
  const int top = y0 + 8;
  for (int y = y0; y < y0 + 72; ++y) {
    for (int x = 0; x < 432; ++x) {
      image.Set(x, y, kSky);
    }
  }
  // Cloud banks resting on the far mountains.
  IndexedImage banks(432, 40);
  PaintCloud(banks, {20,  22, 9,  34,  18, 11, 50,  24, 8,  118, 24, 8, 132, 17, 12,
                     148, 21, 10, 164, 25, 7,  232, 26, 7,  246, 20, 9, 262, 24, 8,
                     350, 21, 9,  366, 14, 12, 384, 19, 10, 400, 24, 8, 420, 26, 7},
             40);

  image.Paste(banks, 0, top, 0);

  const int horizon = top + 34;  // where the sea meets the far shore
  const uint8_t far[4] = {Up(ramp::kPaleBlue, 4), Up(ramp::kPaleBlue, 5), Up(ramp::kPaleBlue, 6),
                          Up(ramp::kPaleBlue, 7)};
  const uint8_t nearShades[4] = {Up(ramp::kGreen, 3), Up(ramp::kGreen, 4), Up(ramp::kPaleGreen, 5),
                                 Up(ramp::kPaleGreen, 6)};
  for (int x = 0; x < 432; ++x) {
    const int farTop = top + static_cast<int>(std::lround(FarRidge(x)));
    for (int y = farTop; y < horizon; ++y) {
      uint8_t c = y == farTop ? Up(ramp::kPaleBlue, 4) : RidgeShade(FarRidge, x, y, farTop, far);
      // Snow on the two high peaks.
      if (y > farTop && y < farTop + 4 && farTop < top + 8) {
        c = (FarRidge(x + 1) - FarRidge(x - 1)) < 0.2 ? kWhite : kLightGrey;
      }
      image.Set(x, y, c);
    }
    const int nearTop = top + static_cast<int>(std::lround(NearRidge(x)));
    for (int y = nearTop; y < horizon; ++y) {
      const uint8_t c =
          y == nearTop ? Up(ramp::kGreen, 2) : RidgeShade(NearRidge, x, y, nearTop, nearShades);
      image.Set(x, y, c);
    }
  }
  // Sea from the far shore to the beach, deeper blue far out, bright glints closer in.
  const int foam = top + 53;
  for (int y = horizon; y < foam; ++y) {
    for (int x = 0; x < 432; ++x) {
      const int d = y - horizon;
      uint8_t c = d < 1    ? Up(ramp::kPaleCyan, 7)
                  : d < 5  ? Up(ramp::kAzure, 6)
                  : d < 10 ? Up(ramp::kAzure, 7)
                  : d < 15 ? Up(ramp::kCyan, 6)
                           : Up(ramp::kCyan, 7);
      const uint32_t n = Noise(x / 3, y, 9);
      if (d >= 2 && n < 26) {
        c = d < 10 ? Up(ramp::kPaleCyan, 6) : Up(ramp::kPaleCyan, 7);
      } else if (d >= 2 && n > 236) {
        c = d < 10 ? Up(ramp::kAzure, 5) : Up(ramp::kCyan, 5);
      }
      image.Set(x, y, c);
    }
  }
  // Surf on the beach, wet sand, then dry sand down to the border row.
  for (int x = 0; x < 432; ++x) {
    const int wash = static_cast<int>(std::lround(1.2 * std::sin(x * 0.09) + std::sin(x * 0.23)));
    for (int y = foam; y < y0 + 72; ++y) {
      const int d = y - foam - wash;
      uint8_t c = d < 0   ? Up(ramp::kCyan, 7)
                  : d < 2 ? kWhite
                  : d < 3 ? Up(ramp::kPaleCyan, 7)
                  : d < 5 ? kSandDeep
                  : d < 7 ? kSandDark
                          : kSand;
      if (d >= 7 && Noise(x & 15, y & 15, kSandSeed) < 18) {
        c = kSandLight;
      }
      image.Set(x, y, c);
    }
  }
}

}  // namespace

IndexedImage MakeCourtPieces() {
  IndexedImage image(432, 112, 0);
  PaintSandTile(image, 0, 0);
  image.FillRect(16, 0, 16, 16, kSky);
  PaintPostCap(image, 32, 0);
  PaintPostPiece(image, 32, 8);
  PaintCourtLine(image, 40, 0, 8, 15);
  PaintPeg(image, 40, 0, 4);
  PaintCourtLine(image, 56, 0, 0, 15);
  PaintCourtLine(image, 72, 0, 0, 7);
  PaintPeg(image, 72, 0, 9);
  PaintBorderTile(image, 88, 0);
  PaintWavePiece(image, 104, 0);
  PaintCloudPiece(image, 0, 16);
  PaintHorizon(image, 40);
  return image;
}

}  // namespace scenery
