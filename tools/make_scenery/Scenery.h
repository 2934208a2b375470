#pragma once
// The court pieces, score digits, banners and title pictures, made from code. The generator
// writes them to resources/bitmap; the resource test remakes them and compares the bytes.
#include <string>
#include <vector>

#include "common/ImageFiles.h"
#include "common/IndexedImage.h"
#include "common/Unifont.h"

namespace scenery {

// The English pictures take the Chinese ones' numbers plus this, as the menu and dialog do.
inline constexpr int kEnglishPictures = 1000;

struct Picture {
  int id = 0;  // the bitmap resource number; the file is bitmap/<id>.bmp
  tools::IndexedImage image;
  tools::BmpOptions options;
};

// Every character the pictures' texts use, for Unifont::Load.
std::u32string TextCharacters();

// Makes all pictures in resource order. False (and nothing in `pictures`) when a glyph the
// texts need is missing from the font.
bool MakeScenery(const tools::Unifont& font, std::vector<Picture>* pictures);

// The committed resources folder of this checkout (resources/), for the tool and the tests.
std::string SourceResourceDir();

// Single pictures, also used by the previews.
tools::IndexedImage MakeCourtPieces();                       // 106
tools::IndexedImage MakeDigits(const tools::Unifont& font);  // 123

}  // namespace scenery
