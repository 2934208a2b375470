// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One puffin of a match: it runs, jumps, power-hits, dives, lies after a dive and strikes its
// winner's or loser's pose, obeying one PlayerInput a frame (written by the computer player when
// the side is computer-controlled).
#include <array>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "audio/EffectLog.h"
#include "audio/WaveSound.h"
#include "core/BallSnapshot.h"
#include "core/ComputerLevel.h"
#include "core/PlayerInput.h"
#include "core/Point.h"
#include "core/Rect.h"
#include "game/LevelPlayer.h"
#include "game/PlayerState.h"
#include "gfx/Bitmap.h"
#include "gfx/DirtyRectList.h"
#include "gfx/SpriteFrame.h"
#include "gfx/Surface.h"

namespace pv {

class Player {
 public:
  static constexpr int32_t kRows = 7;     // one row of pictures per PlayerState
  static constexpr int32_t kColumns = 5;  // animation columns of a row
  static constexpr int32_t kFrameSize = 64;
  static constexpr int32_t kSheetWidth = 320;
  static constexpr int32_t kSheetHeight = 464;
  static constexpr int32_t kGroundY = 244;  // y of a puffin standing on the sand
  static constexpr int32_t kLyingFrames = 3;

  Player();
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // 0 when the sprite sheet (IDB_PUFFIN_SHEET) cannot be loaded or is smaller than 320 x 464, or
  // the side is neither 0 nor 1. The sounds may fail to load; they then stay silent.
  int32_t Init(Surface* front, Surface* background, int32_t side);
  // 0 and no change unless flag is 0 or 1; clears the end-of-match flags.
  int32_t SetComputer(int32_t flag);
  // The level the computer plays this puffin at from now on, with a fresh memory whose own
  // generator starts at `seed`.
  void SetLevel(ComputerLevel level, uint32_t seed);
  // Puts the puffin on (x, y) standing, and draws a new leeway.
  void Reset(int32_t x, int32_t y);
  // One frame; 0 and no change when the input or the snapshot is missing. `other` and
  // `snapshot` are only for the computer player.
  int32_t Update(PlayerInput* input, const Point& other, const BallSnapshot* snapshot);
  Point Position() const { return {state_.x, state_.y}; }
  Rect GetRect() const { return {state_.x - 32, state_.y - 32, kFrameSize, kFrameSize}; }
  void EndMatch(int32_t winner);
  // Records the puffin's rectangle in its own list, then draws its picture into `target`.
  void Draw(Surface* target);

  int32_t Side() const { return side_; }
  int32_t IsComputer() const { return state_.computer; }
  int32_t X() const { return state_.x; }
  int32_t Y() const { return state_.y; }
  int32_t Vy() const { return state_.vy; }
  PlayerState State() const { return state_.state; }
  int32_t Column() const { return state_.column; }
  int32_t AnimationStep() const { return state_.animationStep; }
  int32_t AnimationTick() const { return state_.animationTick; }
  int32_t DiveDirection() const { return state_.diveDirection; }
  int32_t LyingCountdown() const { return state_.lyingCountdown; }
  int32_t Latch() const { return state_.latch; }
  int32_t IsWinner() const { return state_.winner; }
  int32_t IsMatchOver() const { return state_.matchOver; }
  int32_t Leeway() const { return state_.leeway; }
  int32_t Chase() const { return state_.chase; }
  ComputerLevel Level() const { return state_.memory.level; }
  const ComputerMemory& Memory() const { return state_.memory; }
  // The column whose picture Draw shows: Column(), kept to the pictures cut for the state.
  int32_t DrawnColumn() const;
  // The frame Draw would show for (state, column); none for a picture that was not cut.
  const SpriteFrame* Frame(PlayerState state, int32_t column) const;
  // Whether Draw mirrors the picture now.
  int32_t Mirrored() const;

  // The match keeps the contact latch; the computer player keeps the chase flag.
  void SetLatch(int32_t latch) { state_.latch = latch; }
  void SetChase(int32_t chase) { state_.chase = chase; }
  DirtyRectList& Dirty() { return dirty_; }
  const DirtyRectList& Dirty() const { return dirty_; }

  // For tests and tools that start from a chosen moment; the game itself never calls these.
  void PlaceForTest(int32_t x, int32_t y, int32_t vy, PlayerState state);
  void SetAnimationForTest(int32_t column, int32_t tick, int32_t step);
  void SetLeewayForTest(int32_t leeway) { state_.leeway = leeway; }
  void SetDiveForTest(int32_t direction, int32_t lyingCountdown);

  // Everything a frame can change in the puffin itself, copied whole.
  struct TickState {
    int32_t computer = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t vy = 0;
    int32_t diveDirection = 0;
    int32_t lyingCountdown = 0;
    int32_t latch = 0;
    PlayerState state = PlayerState::Normal;
    int32_t column = 0;
    int32_t animationStep = 1;
    int32_t animationTick = 0;
    int32_t winner = 0;
    int32_t matchOver = 0;
    int32_t leeway = 0;
    int32_t chase = 0;
    ComputerMemory memory;  // the computer's, at a level other than Normal
  };
  // The puffin and what its dirty list holds, for a snapshot of the game.
  struct SavedState : TickState {
    DirtyRectList::TickState dirty;
  };
  void Capture(SavedState* state) const;
  void Restore(const SavedState& state);
  // Quiet: no effect is played, panned or stopped, for ticks the game runs again after a
  // rollback.
  void SetQuiet(bool quiet) { effects_.SetQuiet(quiet); }
  // With a log the effects are kept there instead, quiet or not (see EffectLog).
  void SetEffectLog(EffectLog* log) { effects_.SetLog(log); }

 private:
  void Play(WaveSound& sound);
  void Animate();
  void AnimateEndPose();

  std::shared_ptr<const Bitmap> sheet_;  // one sheet for both puffins
  std::array<std::array<SpriteFrame, kColumns>, kRows> frames_;
  std::unique_ptr<WaveSound> jumpSound_;
  std::unique_ptr<WaveSound> spikeSound_;
  std::unique_ptr<WaveSound> winnerSound_;
  DirtyRectList dirty_;
  int32_t side_ = 0;
  TickState state_;
  EffectOutput effects_;
};

static_assert(std::is_trivially_copyable_v<Player::SavedState>);

}  // namespace pv
