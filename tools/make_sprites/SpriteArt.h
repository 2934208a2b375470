// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's sprite pictures as made by the generator: the character sheet, the ball, the
// shadow, the title's character tile and the window icon.
#include <string>
#include <vector>

#include "common/ImageFiles.h"
#include "common/IndexedImage.h"
#include "make_sprites/Puffin.h"

namespace sprites {

tools::IndexedImage MakeCharacterSheet();  // bitmap 103
tools::IndexedImage MakeBallSheet();       // bitmap 104
tools::IndexedImage MakeShadow();          // bitmap 114
tools::IndexedImage MakeTitleTile();       // bitmap 120
tools::IndexedImage MakeIcon();            // icon 102
// The icon's head drawn again into a `side` x `side` picture; at 64 it is icon 102.
tools::IndexedImage MakeIconAt(int side);

// The pose drawn in the character sheet's frame at (row, column); rows follow the player
// states (0 standing, 1 jump, 2 power hit, 3 dive 0-1 and lying 2-3, 4 win, 5 lose).
PuffinPose SheetPose(int row, int column);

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
