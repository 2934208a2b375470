// The court pieces, digits, banners and title pictures: sizes and palette halves the game relies
// on, visible pixels in every piece it cuts, clean joints where it butts tiles, and committed
// files equal to what the generator makes now.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/ImageFiles.h"
#include "common/Unifont.h"
#include "make_scenery/Scenery.h"

namespace {

using tools::IndexedImage;

class Scenery : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tools::Unifont font;
    ASSERT_TRUE(font.Load(tools::kUnifontPath, scenery::TextCharacters()));
    std::vector<scenery::Picture> made;
    ASSERT_TRUE(scenery::MakeScenery(font, &made));
    for (scenery::Picture& p : made) {
      pictures_[p.id] = std::move(p);
    }
  }
  static const IndexedImage& Image(int id) { return pictures_.at(id).image; }

  static std::map<int, scenery::Picture> pictures_;
};

std::map<int, scenery::Picture> Scenery::pictures_;

struct Cut {
  int id;
  const char* what;
  int x, y, w, h;
  bool opaque;  // copied without transparency, so index 0 would punch a hole
};

// Every rectangle the court, the scores, the match and the title cut from these pictures.
const Cut kCuts[] = {
    {106, "sand tile", 0, 0, 16, 16, true},       {106, "sky tile", 16, 0, 16, 16, true},
    {106, "post cap", 32, 0, 8, 8, false},        {106, "post piece", 32, 8, 8, 8, false},
    {106, "left line end", 40, 0, 16, 16, true},  {106, "line middle", 56, 0, 16, 16, true},
    {106, "right line end", 72, 0, 16, 16, true}, {106, "border tile", 88, 0, 16, 16, true},
    {106, "wave piece", 104, 0, 16, 32, false},   {106, "cloud", 0, 16, 48, 24, false},
    {106, "horizon strip", 0, 48, 432, 64, true}, {113, "burst", 0, 0, 160, 160, false},
    {115, "caption", 0, 0, 200, 32, false},       {119, "logo", 0, 0, 276, 79, false},
    {121, "intro", 0, 0, 88, 110, false},         {122, "GO!", 0, 0, 96, 24, false},
    {124, "Ready?", 0, 0, 80, 24, false},         {125, "single player", 0, 0, 120, 20, false},
    {125, "two players", 0, 20, 120, 20, false},  {126, "credits", 0, 0, 360, 20, false},
    {131, "Game Set!", 0, 0, 96, 24, false},      {1113, "English burst", 0, 0, 160, 160, false},
    {1125, "1 Player", 0, 0, 120, 20, false},     {1125, "2 Players", 0, 20, 120, 20, false},
};

int CountVisible(const IndexedImage& image, int x, int y, int w, int h) {
  int n = 0;
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) {
      n += image.At(i, j) != 0;
    }
  }
  return n;
}

TEST_F(Scenery, SizesAndPaletteHalves) {
  struct Want {
    int id, width, height;
    bool upper;  // scenery and title pictures fade with the upper half
  };
  const Want wants[] = {{106, 432, 112, true}, {113, 160, 160, false}, {115, 200, 32, false},
                        {119, 276, 79, false}, {121, 88, 110, true},   {122, 96, 24, false},
                        {123, 320, 32, false}, {124, 80, 24, false},   {125, 120, 56, false},
                        {126, 360, 20, false}, {131, 96, 24, false},   {1113, 160, 160, false},
                        {1125, 120, 56, false}};
  ASSERT_EQ(pictures_.size(), std::size(wants));
  for (const Want& want : wants) {
    SCOPED_TRACE(want.id);
    const IndexedImage& image = Image(want.id);
    ASSERT_EQ(image.Width(), want.width);
    ASSERT_EQ(image.Height(), want.height);
    int wrongHalf = 0;
    for (uint8_t v : image.Pixels()) {
      const bool ok = want.upper ? (v == 0 || v >= 128 || (want.id == 106 && v == 1)) : v < 128;
      wrongHalf += !ok;
    }
    EXPECT_EQ(wrongHalf, 0);
  }
}

TEST_F(Scenery, EveryCutPieceShowsAndOpaquePiecesHaveNoHoles) {
  for (const Cut& cut : kCuts) {
    SCOPED_TRACE(cut.what);
    const int visible = CountVisible(Image(cut.id), cut.x, cut.y, cut.w, cut.h);
    EXPECT_GT(visible, cut.w * cut.h / 8);
    if (cut.opaque) {
      EXPECT_EQ(visible, cut.w * cut.h);
    }
  }
  const IndexedImage& digits = Image(123);
  for (int d = 0; d < 10; ++d) {
    SCOPED_TRACE(d);
    EXPECT_GT(CountVisible(digits, 32 * d, 0, 32, 32), 32 * 32 / 8);
    // A digit stays inside its own cell: its cell's outer columns are clear.
    EXPECT_EQ(CountVisible(digits, 32 * d, 0, 1, 32) + CountVisible(digits, 32 * d + 31, 0, 1, 32),
              0);
  }
}

// Transparent pixels inside a shape that are too small to be a letter's counter or a gap
// between pieces: index 0 the drawing let through by mistake.
int CountStrayHoles(const IndexedImage& image, int x0, int y0, int w, int h) {
  std::vector<int> seen(static_cast<size_t>(w) * h, 0);
  int strays = 0;
  for (int sy = 0; sy < h; ++sy) {
    for (int sx = 0; sx < w; ++sx) {
      if (image.At(x0 + sx, y0 + sy) != 0 || seen[sy * w + sx]) {
        continue;
      }
      std::vector<std::pair<int, int>> stack{{sx, sy}};
      seen[sy * w + sx] = 1;
      int size = 0;
      bool edge = false;
      while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        ++size;
        edge = edge || x == 0 || y == 0 || x == w - 1 || y == h - 1;
        const int nx[] = {x + 1, x - 1, x, x};
        const int ny[] = {y, y, y + 1, y - 1};
        for (int k = 0; k < 4; ++k) {
          if (nx[k] >= 0 && ny[k] >= 0 && nx[k] < w && ny[k] < h && !seen[ny[k] * w + nx[k]] &&
              image.At(x0 + nx[k], y0 + ny[k]) == 0) {
            seen[ny[k] * w + nx[k]] = 1;
            stack.push_back({nx[k], ny[k]});
          }
        }
      }
      if (!edge && size < 4) {
        strays += size;
      }
    }
  }
  return strays;
}

TEST_F(Scenery, NoStrayTransparentPixelsInsideShapes) {
  for (const Cut& cut : kCuts) {
    SCOPED_TRACE(cut.what);
    EXPECT_EQ(CountStrayHoles(Image(cut.id), cut.x, cut.y, cut.w, cut.h), 0);
  }
  for (int d = 0; d < 10; ++d) {
    SCOPED_TRACE(d);
    EXPECT_EQ(CountStrayHoles(Image(123), 32 * d, 0, 32, 32), 0);
  }
}

bool IsLinePaint(uint8_t v) {
  return v == 128 + 63 || v == 128 + 62;
}  // white, light grey

TEST_F(Scenery, TilesButtWithoutSeams) {
  const IndexedImage& court = Image(106);
  // The court line runs through left end, 25 middles and right end at the same rows.
  int lineRows = 0;
  for (int y = 0; y < 16; ++y) {
    SCOPED_TRACE(y);
    const bool middleLeft = IsLinePaint(court.At(56, y));
    lineRows += middleLeft;
    EXPECT_EQ(IsLinePaint(court.At(56 + 15, y)), middleLeft);
    EXPECT_EQ(IsLinePaint(court.At(40 + 15, y)), middleLeft);
    EXPECT_EQ(IsLinePaint(court.At(72, y)), middleLeft);
  }
  EXPECT_GE(lineRows, 2);
  // The post's pieces stack into one pole: same outline in the first and last rows of a piece,
  // and the cap sits on it.
  for (int x = 0; x < 8; ++x) {
    SCOPED_TRACE(x);
    EXPECT_EQ(court.At(32 + x, 8) != 0, court.At(32 + x, 15) != 0);
    EXPECT_EQ(court.At(32 + x, 7) != 0, court.At(32 + x, 8) != 0);
  }
  // Neighbouring wave pieces leave no gap: the water reaches both sides of the piece.
  for (int y = 8; y < 32; ++y) {
    SCOPED_TRACE(y);
    EXPECT_NE(court.At(104, y), 0);
    EXPECT_NE(court.At(119, y), 0);
  }
  // The sky tile is one colour, and the horizon strip's top row is that sky.
  const uint8_t sky = court.At(16, 0);
  for (int x = 0; x < 432; ++x) {
    EXPECT_EQ(court.At(x, 48), sky) << x;
  }
  for (int i = 0; i < 16 * 16; ++i) {
    EXPECT_EQ(court.At(16 + i % 16, i / 16), sky);
  }
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(Scenery, CommittedFilesAreWhatTheGeneratorMakes) {
  const std::string dir = scenery::SourceResourceDir();
  const std::string manifest = ReadText(dir + "/resources.txt");
  for (const auto& [id, picture] : pictures_) {
    SCOPED_TRACE(id);
    const std::string name = "bitmap/" + std::to_string(id) + ".bmp";
    std::vector<uint8_t> committed;
    ASSERT_TRUE(tools::ReadFileBytes(dir + "/" + name, &committed));
    EXPECT_TRUE(committed == tools::EncodeBmp8(picture.image, picture.options));
    // The line may go on with the name the code knows the picture by.
    const std::string line = "\nBITMAP " + std::to_string(id) + " " + name;
    const size_t at = manifest.find(line);
    ASSERT_NE(at, std::string::npos);
    const char after = manifest[at + line.size()];
    EXPECT_TRUE(after == ' ' || after == '\n');
  }
}

// The English pictures are the Chinese ones with other words: outside the words' place every
// pixel is the same, inside it they differ.
TEST_F(Scenery, EnglishPicturesDifferFromTheChineseOnlyInTheirWords) {
  struct Words {
    int id;
    const char* what;
    int x, y, w, h;  // where the words go
  };
  const Words words[] = {
      {125, "mode names", 18, 0, 100, 40},
      {113, "versus", 28, 28, 104, 104},
  };
  for (const Words& place : words) {
    SCOPED_TRACE(place.what);
    const IndexedImage& chinese = Image(place.id);
    const IndexedImage& english = Image(scenery::kEnglishPictures + place.id);
    ASSERT_EQ(english.Width(), chinese.Width());
    ASSERT_EQ(english.Height(), chinese.Height());
    int outside = 0, inside = 0;
    for (int y = 0; y < chinese.Height(); ++y) {
      for (int x = 0; x < chinese.Width(); ++x) {
        const bool in =
            x >= place.x && y >= place.y && x < place.x + place.w && y < place.y + place.h;
        const bool differs = english.At(x, y) != chinese.At(x, y);
        (in ? inside : outside) += differs ? 1 : 0;
      }
    }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 50);
  }
}

TEST(SceneryFont, MissingGlyphsMakeNothing) {
  tools::Unifont digitsOnly;
  ASSERT_TRUE(digitsOnly.Load(tools::kUnifontPath, U"0123456789"));
  std::vector<scenery::Picture> pictures(1);
  EXPECT_FALSE(scenery::MakeScenery(digitsOnly, &pictures));
  EXPECT_TRUE(pictures.empty());
}

}  // namespace
