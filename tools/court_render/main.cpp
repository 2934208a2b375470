// court_render [resources folder] [out.png]: composes the court from bitmap 106 the way a match
// does, adds a cloud, the surf, both puffins with their shadows, the ball and the two scores,
// and writes the frame through the master palette (docs/court.png by default).
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "common/ImageFiles.h"
#include "common/Palette.h"
#include "core/Rect.h"
#include "gfx/Bitmap.h"
#include "gfx/SpriteFrame.h"
#include "make_scenery/Scenery.h"

namespace {

// Builds a still frame of a match from the game's own bitmaps, painting back to front onto an
// indexed canvas. ComposeCourt lays the background, DrawMovingScenery adds clouds and surf, and
// main then draws shadows, puffins, ball and scores; later steps paint over earlier ones, so their
// order decides what is in front. Bitmaps 106 and 123 are required, while a missing 103, 104 or
// 114 just leaves its sprites out. WriteView turns the finished canvas into the PNG.
constexpr int kWidth = 432;
constexpr int kHeight = 304;

// A .bmp file minus its 14-byte file header is the resource the game loads.
bool LoadPicture(const std::filesystem::path& path, pv::Bitmap* bitmap) {
  std::vector<uint8_t> bytes;
  if (!tools::ReadFileBytes(path.string(), &bytes) || bytes.size() < 14) {
    return false;
  }
  return bitmap->LoadFromMemory(bytes.data() + 14, bytes.size() - 14) != 0;
}

bool MakeCanvas(pv::Bitmap* canvas) {
  // Encodes a blank picture as a .bmp in memory and drops the 14-byte file header, so the canvas
  // goes through the same loader as the real pictures.
  const std::vector<uint8_t> bytes = tools::EncodeBmp8(tools::IndexedImage(kWidth, kHeight));
  return canvas->LoadFromMemory(bytes.data() + 14, bytes.size() - 14) != 0;
}

pv::SpriteFrame Frame(const pv::Bitmap& bitmap, int x, int y, int w, int h) {
  pv::SpriteFrame frame;
  frame.Set(&bitmap, pv::Rect{x, y, w, h});
  return frame;
}

void ComposeCourt(const pv::Bitmap& court, const pv::PixelView& view) {
  // One 16x16 tile covers the whole canvas first, 27 columns by 19 rows, and the strips below are
  // laid over it.
  for (int x = 0; x < kWidth; x += 16) {
    for (int y = 0; y < kHeight; y += 16) {
      court.CopyTo(view, x, y, {16, 0, 16, 16});
    }
  }
  court.CopyTo(view, 0, 188, {0, 48, 432, 64});
  for (int x = 0; x < kWidth; x += 16) {
    for (int y : {312, 296, 280, 264}) {
      court.CopyTo(view, x, y, {0, 0, 16, 16});
    }
    court.CopyTo(view, x, 248, {88, 0, 16, 16});
  }
  for (int i = 0; i < 27; ++i) {
    // The row has its own tile at the left end and at the right end, and one repeated between
    // them; 27 tiles of 16 fill the 432 columns. It replaces the tiles just laid at y 264.
    const int sx = i == 0 ? 40 : i == 26 ? 72 : 56;
    court.CopyTo(view, 16 * i, 264, {sx, 0, 16, 16});
  }
  const pv::SpriteFrame piece = Frame(court, 32, 8, 8, 8);
  const pv::SpriteFrame cap = Frame(court, 32, 0, 8, 8);
  // Stacks 13 pieces of 8 pixels upwards, from y 272 for i = 0 to the cap at y 176 for i = 12.
  for (int i = 0; i <= 12; ++i) {
    (i == 12 ? cap : piece).Draw(view, 213, (34 - i) * 8, 0);
  }
}

void DrawMovingScenery(const pv::Bitmap& court, const pv::PixelView& view) {
  const pv::SpriteFrame cloud = Frame(court, 0, 16, 48, 24);
  const int clouds[][3] = {{40, 40, 0}, {170, 18, 3}, {300, 70, 5}, {380, 118, 1}, {105, 128, 2}};
  for (const auto& c : clouds) {
    const int b = c[2];
    // The third number grows the cloud by that many pixels on each side about the same centre:
    // {300, 70, 5} is drawn at (295, 65), 58 by 34.
    cloud.DrawScaled(view, c[0] - b, c[1] - b, 48 + 2 * b, 24 + 2 * b);
  }
  const pv::SpriteFrame wave = Frame(court, 104, 0, 16, 32);
  const int jitter[] = {0, 2, 1, 1, 0, 2, 0, 1, 2, 2, 0, 1, 0, 0,
                        2, 1, 1, 0, 2, 0, 1, 2, 0, 1, 1, 2, 0};
  for (int i = 0; i < 27; ++i) {
    // Each 16-pixel column sits at y 290 plus its jitter of 0 to 2.
    wave.Draw(view, 16 * i, jitter[i] - 24 + 314, 0);
  }
}

void DrawNumber(const pv::Bitmap& digits, const pv::PixelView& view, int x, int y, int value) {
  // The units digit stays at x + 32 whether or not there is a tens digit: 3 leaves the first cell
  // empty, 12 fills both.
  if (value / 10 != 0) {
    Frame(digits, 32 * ((value / 10) % 10), 0, 32, 32).Draw(view, x, y, 0);
  }
  Frame(digits, 32 * (value % 10), 0, 32, 32).Draw(view, x + 32, y, 0);
}

bool WriteView(const pv::PixelView& view, const std::string& path) {
  tools::IndexedImage image(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // The view stores its bottom row first, so the picture's top row is read from the view's
      // last one.
      image.Set(x, y, view.pixels[(view.height - 1 - y) * view.width + x]);
    }
  }
  return tools::WritePng(path, tools::RenderThroughPalette(image, tools::MasterPalette(), 0));
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path resources = argc > 1 ? argv[1] : scenery::SourceResourceDir();
  const std::string out =
      argc > 2 ? argv[2] : (resources.parent_path() / "docs" / "court.png").string();
  pv::Bitmap canvas, court, digits, sheet, ball, shadow;
  if (!MakeCanvas(&canvas) || !LoadPicture(resources / "bitmap/106.bmp", &court) ||
      !LoadPicture(resources / "bitmap/123.bmp", &digits)) {
    std::fprintf(stderr, "court_render: bitmaps 106 and 123 are needed in %s/bitmap\n",
                 resources.string().c_str());
    return 1;
  }
  const pv::PixelView& view = canvas.View();
  ComposeCourt(court, view);
  DrawMovingScenery(court, view);
  // The puffins, ball and shadows come from the sprite pictures when they are there.
  const bool haveShadow = LoadPicture(resources / "bitmap/114.bmp", &shadow);
  const pv::SpriteFrame shadowFrame = Frame(shadow, 0, 0, 32, 8);
  struct Puffin {
    int x, y, row, column, mirror;
  };
  const Puffin puffins[] = {{120, 244, 0, 1, 0}, {292, 150, 1, 2, 1}};
  const bool haveSheet = LoadPicture(resources / "bitmap/103.bmp", &sheet);
  for (const Puffin& p : puffins) {
    if (haveShadow) {
      // Subtracting 16 centres the 32-pixel shadow under the puffin; its y is fixed, however high
      // the puffin is.
      shadowFrame.Draw(view, p.x - 16, 269, 0);
    }
    if (haveSheet) {
      Frame(sheet, 64 * p.column, 64 * p.row, 64, 64).Draw(view, p.x - 32, p.y - 32, p.mirror);
    }
  }
  if (LoadPicture(resources / "bitmap/104.bmp", &ball)) {
    const int bx = 236, by = 96;
    if (haveShadow) {
      shadowFrame.Draw(view, bx - 20, 269, 0);
    }
    // The two trailing frames lie 14 and 7 pixels right of and below the ball and go first, so
    // that the ball covers them. Subtracting 20 centres a 40x40 frame.
    Frame(ball, 80, 40, 40, 40).Draw(view, bx + 14 - 20, by + 14 - 20, 0);
    Frame(ball, 40, 40, 40, 40).Draw(view, bx + 7 - 20, by + 7 - 20, 0);
    Frame(ball, 40, 0, 40, 40).Draw(view, bx - 20, by - 20, 0);
  }
  DrawNumber(digits, view, 14, 10, 3);
  DrawNumber(digits, view, 354, 10, 12);
  if (!WriteView(view, out)) {
    std::fprintf(stderr, "court_render: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
