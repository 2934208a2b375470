#pragma once
// Everything one tick of the game can change, taken whole so that a rollback can go back to it
// and run the ticks since then again: the controller, the title, the match with its court,
// puffins and ball, every dirty list, both surfaces' pixels and brightness, and the random
// generator. Made by GameController::Capture and given back by GameController::Restore.
#include <cstdint>

#include "game/GameController.h"
#include "game/Match.h"
#include "gfx/Surface.h"
#include "scene/TitleScene.h"

namespace pv {

struct GameSnapshot {
  GameController::TickState controller;
  TitleScene::TickState title;
  Match::SavedState match;
  Surface::SavedState front;  // the pixel buffers are sized by the first capture and reused
  Surface::SavedState background;
  uint32_t randomState = 0;
  // Which composing of the court the background's pixels hold; not part of the game's state
  // (nor of the hash). The background changes only when a match starts, so a snapshot that
  // already holds the same one skips copying it, in both directions.
  uint64_t backgroundGeneration = 0;

  // XXH3 (64 bits) of every field above, in the order they are listed, each as the bytes
  // the game holds; the same on every machine the game runs on, which all store integers
  // least significant byte first. Two copies of the game in the same tick agree on it exactly
  // when their states agree.
  uint64_t Hash() const;
};

}  // namespace pv
