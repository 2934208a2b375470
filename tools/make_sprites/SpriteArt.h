#pragma once
// The game's sprite pictures as made by the generator: the character sheet, the ball, the
// shadow, the title's character tile and the window icon.
#include <string>
#include <vector>

#include "common/ImageFiles.h"
#include "common/IndexedImage.h"

namespace sprites {

tools::IndexedImage MakeCharacterSheet();  // bitmap 103
tools::IndexedImage MakeBallSheet();       // bitmap 104
tools::IndexedImage MakeShadow();          // bitmap 114
tools::IndexedImage MakeTitleTile();       // bitmap 120
tools::IndexedImage MakeIcon();            // icon 102

struct SpriteResource {
  const char* type;  // the resource type of its resources.txt line
  int id;
  std::string path;  // relative to resources/
  tools::IndexedImage image;
  tools::BmpOptions options;
};

// Every picture this generator writes, with the exact file options.
std::vector<SpriteResource> SpriteResources();

}  // namespace sprites
