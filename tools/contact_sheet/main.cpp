// SPDX-License-Identifier: GPL-3.0-or-later
// contact_sheet [resources folder] [out.png]: draws every .bmp under bitmap/ and icon/ through
// the master palette, labelled with its file name, onto one picture (docs/contact-sheet.png by
// default). Index 0 shows as a grey checker so transparent parts stand out.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/ImageFiles.h"
#include "common/Palette.h"
#include "common/Unifont.h"
#include "make_scenery/Scenery.h"

namespace {

// Lays the bitmaps of two folders out on shelves and paints them onto one RGB picture. LoadFolder
// reads the pictures; main walks them once to give each a place and to find the sheet's height,
// then again to draw label and picture there, so entries and places share one index. A folder that
// cannot be listed adds nothing, and a file ReadBmp8 refuses is named on standard error and left
// out.
constexpr int kSheetWidth = 720;
constexpr int kPad = 8;
constexpr int kLabelHeight = 18;
constexpr uint32_t kBackground = 0x303848;

struct Entry {
  std::string label;
  tools::IndexedImage image;
};

// The master palette's bitmap is a single pixel kept for its colour table: show the table.
tools::IndexedImage PaletteSwatch() {
  tools::IndexedImage swatch(128, 128);
  for (int i = 0; i < 256; ++i) {
    // The index modulo 16 picks the column and the index divided by 16 the row: index 42 lands at
    // x 80, y 16.
    swatch.FillRect(8 * (i % 16), 8 * (i / 16), 8, 8, static_cast<uint8_t>(i));
  }
  return swatch;
}

void DrawPicture(tools::RgbPicture& sheet, const tools::IndexedImage& image, int x0, int y0) {
  const tools::Palette& palette = tools::MasterPalette();
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const uint8_t v = image.At(x, y);
      uint32_t rgb;
      if (v == 0) {
        // The squares are 4 pixels wide and counted from the picture's own corner: (0, 0) is
        // light, (4, 0) dark.
        rgb = ((x / 4 + y / 4) % 2) ? 0x9C9C9C : 0xC8C8C8;
      } else {
        const tools::Colour& c = palette[v];
        rgb = (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
      }
      sheet.pixels[static_cast<size_t>(y0 + y) * sheet.width + x0 + x] = rgb;
    }
  }
}

std::vector<Entry> LoadFolder(const std::filesystem::path& dir) {
  std::vector<Entry> entries;
  std::error_code error;
  std::vector<std::filesystem::path> files;
  for (const auto& file : std::filesystem::directory_iterator(dir, error)) {
    if (file.path().extension() == ".bmp") {
      files.push_back(file.path());
    }
  }
  // A directory is listed in no particular order; sorting keeps the layout the same from run to
  // run.
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    Entry entry;
    entry.label = dir.filename().string() + "/" + path.filename().string();
    if (tools::ReadBmp8(path.string(), &entry.image)) {
      if (entry.image.Width() == 1 && entry.image.Height() == 1) {
        entry.label += " colours";
        entry.image = PaletteSwatch();
      }
      entries.push_back(std::move(entry));
    } else {
      std::fprintf(stderr, "contact_sheet: skipped %s (not an 8-bit bitmap)\n",
                   path.string().c_str());
    }
  }
  return entries;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path resources = argc > 1 ? argv[1] : scenery::SourceResourceDir();
  const std::string out =
      argc > 2 ? argv[2] : (resources.parent_path() / "docs" / "contact-sheet.png").string();
  tools::Unifont font;
  // Load keeps just these characters. Another one in a label, such as a capital, a hyphen or the
  // space before "colours", becomes an 8-pixel gap.
  if (!font.Load(tools::kUnifontPath, pv::DecodeUtf8("0123456789abcdefghijklmnopqrstuvwxyz/."))) {
    std::fprintf(stderr, "contact_sheet: cannot read %s\n", tools::kUnifontPath);
    return 1;
  }
  std::vector<Entry> entries = LoadFolder(resources / "bitmap");
  for (Entry& icon : LoadFolder(resources / "icon")) {
    entries.push_back(std::move(icon));
  }
  // Shelf packing: left to right, a new shelf when the next picture does not fit.
  struct Place {
    int x, y;
  };
  std::vector<Place> places;
  int x = kPad, y = kPad, shelf = 0;
  for (const Entry& e : entries) {
    // A cell is as wide as the wider of picture and label: a 32-pixel icon labelled "icon/101.bmp"
    // has 12 characters and takes 96.
    const int w = std::max(e.image.Width(), 8 * static_cast<int>(e.label.size()));
    // With x at 600, a picture 128 wide would need 736 columns and moves to the next shelf. The
    // test on x stops the first picture of a shelf from opening another one.
    if (x + w + kPad > kSheetWidth && x > kPad) {
      x = kPad;
      y += shelf + kPad;
      shelf = 0;
    }
    places.push_back({x, y});
    x += w + kPad;
    shelf = std::max(shelf, kLabelHeight + e.image.Height());
  }
  tools::RgbPicture sheet;
  sheet.width = kSheetWidth;
  // The last shelf's height has not been added to y yet, so it is added here.
  sheet.height = y + shelf + kPad;
  sheet.pixels.assign(static_cast<size_t>(sheet.width) * sheet.height, kBackground);
  for (size_t i = 0; i < entries.size(); ++i) {
    tools::DrawText(sheet, font, entries[i].label, places[i].x, places[i].y, 0xF0F0F0);
    DrawPicture(sheet, entries[i].image, places[i].x, places[i].y + kLabelHeight);
  }
  if (!tools::WritePng(out, sheet)) {
    std::fprintf(stderr, "contact_sheet: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
