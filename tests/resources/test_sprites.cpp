// SPDX-License-Identifier: GPL-3.0-or-later
// The character sheet, ball, shadow, title tile and icon as the program embeds them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/ImageFiles.h"
#include "gfx/Bitmap.h"
#include "make_sprites/Puffin.h"
#include "make_sprites/Shapes.h"
#include "make_sprites/SpriteArt.h"
#include "platform/resources/resources.h"

namespace {

using platform::MAKEINTRESOURCEA;
using tools::IndexedImage;

// Compares the sprite pictures with what the generator draws now, as committed files and as
// embedded resources, and then examines the pixels of each frame the game cuts. Resource fetches
// embedded bytes and returns an empty vector when the lookup fails. The frame lists give
// rectangles that Visible, BorderClear and EnclosedTransparent inspect, with palette index 0
// meaning transparent throughout. Poses are also checked before they are drawn into the sheet, to
// catch parts that would fall outside a frame.
std::vector<uint8_t> Resource(int id, platform::LPCSTR type) {
  platform::HRSRC found = platform::FindResourceA(nullptr, MAKEINTRESOURCEA(id), type);
  if (found == nullptr) {
    return {};
  }
  const auto* bytes =
      static_cast<const uint8_t*>(platform::LockResource(platform::LoadResource(nullptr, found)));
  return {bytes, bytes + platform::SizeofResource(nullptr, found)};
}

struct Rect {
  int x, y, w, h;
};

// The frames the game cuts from each picture.
std::vector<Rect> SheetFrames() {
  // Frames are 64 pixels square in a sheet five across. Row 3 is left out of this loop because it
  // holds four frames, so the list has 5 * 5 + 4 = 29 entries.
  std::vector<Rect> frames;
  for (int row : {0, 1, 2, 4, 5}) {
    for (int c = 0; c < 5; ++c) {
      frames.push_back({64 * c, 64 * row, 64, 64});
    }
  }
  for (int c = 0; c < 2; ++c) {
    frames.push_back({64 * c, 192, 64, 64});        // dive
    frames.push_back({128 + 64 * c, 192, 64, 64});  // lying
  }
  return frames;
}

// The first row holds the five rotation frames, 40 pixels square, and the second row three single
// pictures, which makes eight.
std::vector<Rect> BallFrames() {
  std::vector<Rect> frames;
  frames.reserve(8);
  for (int c = 0; c < 5; ++c) {
    frames.push_back({40 * c, 0, 40, 40});
  }
  frames.push_back({0, 40, 40, 40});   // burst star
  frames.push_back({40, 40, 40, 40});  // newer after-image
  frames.push_back({80, 40, 40, 40});  // older after-image
  return frames;
}

int Visible(const IndexedImage& image, const Rect& r) {
  int n = 0;
  for (int y = r.y; y < r.y + r.h; ++y) {
    for (int x = r.x; x < r.x + r.w; ++x) {
      n += image.At(x, y) != 0;
    }
  }
  return n;
}

// Looks at the outermost ring of pixels only. A clear ring keeps a shape from touching the frame
// beside it in the sheet.
bool BorderClear(const IndexedImage& image, const Rect& r) {
  for (int i = 0; i < r.w; ++i) {
    if (image.At(r.x + i, r.y) != 0 || image.At(r.x + i, r.y + r.h - 1) != 0) {
      return false;
    }
  }
  for (int j = 0; j < r.h; ++j) {
    if (image.At(r.x, r.y + j) != 0 || image.At(r.x + r.w - 1, r.y + j) != 0) {
      return false;
    }
  }
  return true;
}

// Transparent pixels that cannot be reached from the frame's edge are holes inside a shape.
int EnclosedTransparent(const IndexedImage& image, const Rect& r) {
  // Indexed from the frame's own corner, not the picture's, so the same code works for a frame
  // anywhere in a sheet.
  std::vector<uint8_t> reached(static_cast<size_t>(r.w) * r.h, 0);
  std::vector<std::pair<int, int>> todo;
  // Marks a pixel when it is queued, not when it is taken out, so each one enters the list at most
  // once. Pixels outside the frame, already reached or opaque are ignored, which lets the callers
  // pass any neighbour.
  auto visit = [&](int i, int j) {
    if (i < 0 || j < 0 || i >= r.w || j >= r.h || reached[j * r.w + i] ||
        image.At(r.x + i, r.y + j) != 0) {
      return;
    }
    reached[j * r.w + i] = 1;
    todo.push_back({i, j});
  };
  for (int i = 0; i < r.w; ++i) {
    visit(i, 0);
    visit(i, r.h - 1);
  }
  for (int j = 0; j < r.h; ++j) {
    visit(0, j);
    visit(r.w - 1, j);
  }
  // Spreads in four directions only. A clear pixel that touches the outside just at a corner
  // therefore counts as enclosed.
  while (!todo.empty()) {
    const auto [i, j] = todo.back();
    todo.pop_back();
    visit(i + 1, j);
    visit(i - 1, j);
    visit(i, j + 1);
    visit(i, j - 1);
  }
  int holes = 0;
  for (int j = 0; j < r.h; ++j) {
    for (int i = 0; i < r.w; ++i) {
      holes += image.At(r.x + i, r.y + j) == 0 && !reached[j * r.w + i];
    }
  }
  return holes;
}

// The result points into the given vector, so callers must keep that vector in a variable for as
// long as they use the picture. An unknown id gives null.
const sprites::SpriteResource* Find(const std::vector<sprites::SpriteResource>& all, int id) {
  for (const sprites::SpriteResource& r : all) {
    if (r.id == id) {
      return &r;
    }
  }
  return nullptr;
}

TEST(SpritePictures, CommittedAndEmbeddedBytesAreWhatTheGeneratorMakes) {
  for (const sprites::SpriteResource& r : sprites::SpriteResources()) {
    SCOPED_TRACE(r.path);
    const std::vector<uint8_t> made = tools::EncodeBmp8(r.image, r.options);
    std::vector<uint8_t> committed;
    ASSERT_TRUE(
        tools::ReadFileBytes(std::string(PV_SOURCE_DIR) + "/resources/" + r.path, &committed));
    EXPECT_TRUE(committed == made) << "run make_sprites and commit the pictures";
    const std::vector<uint8_t> embedded =
        Resource(r.id, std::strcmp(r.type, "ICON") == 0 ? platform::RT_ICON : platform::RT_BITMAP);
    // A bitmap resource is stored without the 14-byte file header that starts a .bmp file. The
    // sizes must match before the memcmp, which reads as many bytes from both.
    ASSERT_EQ(embedded.size() + 14, made.size());
    EXPECT_EQ(0, std::memcmp(embedded.data(), made.data() + 14, embedded.size()));
  }
}

TEST(SpritePictures, LoadAtTheirSizesThroughTheGameLoader) {
  struct Case {
    int id;
    int width, height;
  };
  for (const Case& c :
       {Case{103, 320, 464}, Case{104, 200, 80}, Case{114, 32, 8}, Case{120, 104, 104}}) {
    SCOPED_TRACE(c.id);
    pv::Bitmap bitmap;
    ASSERT_EQ(bitmap.LoadResource(c.id), 1);
    EXPECT_EQ(bitmap.View().width, c.width);
    EXPECT_EQ(bitmap.View().height, c.height);
  }
  // The tile leaves its image size to the loader.
  const std::vector<uint8_t> tile = Resource(120, platform::RT_BITMAP);
  ASSERT_GE(tile.size(), 40u);
  // Bytes 20 to 23 of the 40-byte info header are its image size field, which may be zero for an
  // uncompressed bitmap.
  EXPECT_EQ(tile[20] | tile[21] | tile[22] | tile[23], 0);
  const std::vector<sprites::SpriteResource> all = sprites::SpriteResources();
  const sprites::SpriteResource* icon = Find(all, 102);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->image.Width(), 64);
  EXPECT_EQ(icon->image.Height(), 64);
}

TEST(SpritePictures, UseTheirPaletteHalf) {
  const std::vector<sprites::SpriteResource> all = sprites::SpriteResources();
  for (const sprites::SpriteResource& r : all) {
    SCOPED_TRACE(r.path);
    const bool upper = r.id == 120;
    for (uint8_t v : r.image.Pixels()) {
      // Index 0 passes in both halves because it marks transparency. The tile's own lack of zeros
      // is checked after the loop.
      if (upper) {
        ASSERT_TRUE(v == 0 || v >= 128) << int{v};
      } else {
        ASSERT_LT(v, 128) << int{v};
      }
    }
  }
  // The tile is copied opaquely, so it has no transparent pixels that would show black.
  const sprites::SpriteResource* tile = Find(all, 120);
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(Visible(tile->image, {0, 0, 104, 104}), 104 * 104);
}

TEST(SpritePictures, EveryCutFrameIsDrawnWithCleanEdgesAndNoHoles) {
  const std::vector<sprites::SpriteResource> all = sprites::SpriteResources();
  struct Sheet {
    int id;
    std::vector<Rect> frames;
  };
  // The icon counts as a single 64 by 64 frame, so it meets the same rules as the sheets.
  const Sheet sheets[] = {{103, SheetFrames()}, {104, BallFrames()}, {102, {{0, 0, 64, 64}}}};
  for (const Sheet& sheet : sheets) {
    const sprites::SpriteResource* r = Find(all, sheet.id);
    ASSERT_NE(r, nullptr);
    for (const Rect& f : sheet.frames) {
      SCOPED_TRACE(testing::Message() << sheet.id << " frame at " << f.x << "," << f.y);
      // More than a tenth must be drawn: at least 410 pixels in a 64 by 64 frame and 161 in a 40
      // by 40 one.
      EXPECT_GT(Visible(r->image, f), f.w * f.h / 10);
      EXPECT_TRUE(BorderClear(r->image, f));
      EXPECT_EQ(EnclosedTransparent(r->image, f), 0);
    }
  }
  // What the game never cuts stays empty: the fifth frame of the dive row and the last rows.
  const IndexedImage& characters = Find(all, 103)->image;
  EXPECT_EQ(Visible(characters, {256, 192, 64, 64}), 0);
  // Six rows of 64 end at y = 384, and the sheet is 464 high, so 80 rows remain below the last
  // frame.
  EXPECT_EQ(Visible(characters, {0, 384, 320, 80}), 0);
  const IndexedImage& shadow = Find(all, 114)->image;
  // The shadow is left out of the border check above; here over half of its 256 pixels must be
  // drawn.
  EXPECT_GT(Visible(shadow, {0, 0, 32, 8}), 32 * 8 / 2);
  EXPECT_EQ(EnclosedTransparent(shadow, {0, 0, 32, 8}), 0);
}

TEST(SpritePictures, NoPoseIsCutOffByItsFrame) {
  for (int row = 0; row < 6; ++row) {
    // Row 3 has four poses, matching the dive and lying frames in SheetFrames.
    for (int column = 0; column < (row == 3 ? 4 : 5); ++column) {
      SCOPED_TRACE(testing::Message() << "row " << row << " column " << column);
      EXPECT_EQ(sprites::PixelsInMargin(sprites::BuildPuffin(sprites::SheetPose(row, column)), 64,
                                        64, {0, 0}, 1.0, 2),
                0);
    }
  }
}

TEST(SpritePictures, RotationFramesAllDiffer) {
  const IndexedImage ball = sprites::MakeBallSheet();
  // Compares ten pairs from the first row. Two equal frames would make the ball seem to pause as
  // it turns.
  for (int a = 0; a < 5; ++a) {
    for (int b = a + 1; b < 5; ++b) {
      SCOPED_TRACE(testing::Message() << a << " vs " << b);
      EXPECT_FALSE(ball.Crop(40 * a, 0, 40, 40).Pixels() == ball.Crop(40 * b, 0, 40, 40).Pixels());
    }
  }
}

}  // namespace
