// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The volleyball of a match: its flight with bounces off the walls, the ceiling and the net, its
// landing, its answer to a player's touch, the landing point the computer aims by, and its
// pictures with the after-images of a smash and the burst of a landing or a smash.
#include <array>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "audio/EffectLog.h"
#include "audio/WaveSound.h"
#include "core/BallSnapshot.h"
#include "core/CourtConstants.h"
#include "game/PlayerState.h"
#include "gfx/Bitmap.h"
#include "gfx/DirtyRectList.h"
#include "gfx/SpriteFrame.h"
#include "gfx/Surface.h"

namespace pv {

class Ball {
 public:
  static constexpr int32_t kRotationFrames = 5;
  static constexpr int32_t kSize = 40;  // every ball picture is 40 x 40
  static constexpr int32_t kBurstStart = 20;
  // Where the flight of the ball's centre turns: the walls, the sand, and the net, which stands
  // kNetHalfWidth either side of the court's centre line from kNetTop down. The computer
  // player's own guess of the landing follows the same lines.
  static constexpr int32_t kLeftWall = 20;
  static constexpr int32_t kRightWall =
      kCourtWidth;  // the centre may reach the edge: half the ball leaves
  static constexpr int32_t kGroundY = 252;
  static constexpr int32_t kNetHalfWidth = 24;
  static constexpr int32_t kNetTop = 176;

  Ball();
  ~Ball();
  Ball(const Ball&) = delete;
  Ball& operator=(const Ball&) = delete;

  // 0 when either surface is missing, or the ball picture (IDB_BALL) cannot be loaded or is smaller
  // than the frames cut from it.
  int32_t Init(Surface* front, Surface* background);
  // A serve or any fresh flight: no burst, no after-images, and a new landing prediction.
  void Reset(int32_t x, int32_t y, int32_t vx, int32_t vy);
  // One frame of flight; 1 in the frame in which the ball meets the sand.
  int32_t Step();
  // The flight of one frame alone, off the walls, the ceiling, the net and the sand, for any
  // ball: the computer's levels read a flight ahead with it. 1 when it meets the sand (it then
  // stands on it, moving up again); `landingX` is left alone.
  static int32_t Fly(BallSnapshot* flight);
  // The ball as the players see it, carrying the landing point predicted before this call;
  // then predicts again for the current flight, so the next snapshot carries the fresh one.
  BallSnapshot Snapshot();
  // Stores where the current flight would meet the sand.
  void PredictLanding();
  // 1 when (px, py) is within 32 pixels of the ball's centre on both axes.
  int32_t Touches(int32_t px, int32_t py) const;
  // A player at px touched the ball holding these directions; py is not used.
  void Hit(int32_t px, int32_t py, int32_t horizontal, int32_t vertical, PlayerState state);
  // After-images, the ball and the burst, each rectangle recorded before it is drawn.
  void Draw(Surface* target);

  int32_t X() const { return state_.x; }
  int32_t Y() const { return state_.y; }
  int32_t Vx() const { return state_.vx; }
  int32_t Vy() const { return state_.vy; }
  int32_t LandingX() const { return state_.landingX; }
  int32_t Rotation() const { return state_.rotationFrame; }
  int32_t RotationAccumulator() const { return state_.rotationAccumulator; }
  int32_t BurstSize() const { return state_.burstSize; }
  int32_t BurstX() const { return state_.burstX; }
  int32_t BurstY() const { return state_.burstY; }
  int32_t PowerTrail() const { return state_.powerTrail; }
  // The ball's centre at the previous draw and at the draw before that.
  int32_t TrailX1() const { return state_.trailX1; }
  int32_t TrailY1() const { return state_.trailY1; }
  int32_t TrailX2() const { return state_.trailX2; }
  int32_t TrailY2() const { return state_.trailY2; }
  // (x - 20, y - 20, 40, 40).
  Rect GetRect() const;
  DirtyRectList& Dirty() { return dirty_; }
  const DirtyRectList& Dirty() const { return dirty_; }

  // Puts the spin into a chosen state, for tests and tools that replay a flight from a known
  // point; the game itself never calls this. 0 and no change unless 0 <= accumulator <= 49.
  int32_t SetRotationAccumulator(int32_t accumulator);

  // Everything a frame can change in the ball itself, copied whole.
  struct TickState {
    int32_t x = 0;
    int32_t y = 0;
    int32_t vx = 0;
    int32_t vy = 0;
    int32_t landingX = 0;
    int32_t rotationFrame = 0;
    int32_t rotationAccumulator = 0;
    int32_t burstSize = 0;
    int32_t burstX = 0;
    int32_t burstY = 0;
    int32_t trailX1 = 0;
    int32_t trailY1 = 0;
    int32_t trailX2 = 0;
    int32_t trailY2 = 0;
    int32_t powerTrail = 0;
  };
  // The ball and what its dirty list holds, for a snapshot of the game.
  struct SavedState : TickState {
    DirtyRectList::TickState dirty;
  };
  void Capture(SavedState* state) const;
  void Restore(const SavedState& state);
  // Quiet: no effect is played, for ticks the game runs again after a rollback.
  void SetQuiet(bool quiet) { effects_.SetQuiet(quiet); }
  // With a log the effects are kept there instead, quiet or not (see EffectLog).
  void SetEffectLog(EffectLog* log) { effects_.SetLog(log); }

 private:
  // Records the rectangle before the picture is drawn there, so the next restore erases it.
  void AddDirty(const Rect& rect);
  void PlayAt(WaveSound& sound) const;

  std::unique_ptr<Bitmap> bitmap_;
  std::array<SpriteFrame, kRotationFrames> rotationFrames_;
  SpriteFrame newerTrailFrame_;
  SpriteFrame olderTrailFrame_;
  SpriteFrame burstFrame_;
  std::unique_ptr<WaveSound> smashSound_;
  std::unique_ptr<WaveSound> groundSound_;
  DirtyRectList dirty_;
  TickState state_;
  EffectOutput effects_;
};

static_assert(std::is_trivially_copyable_v<Ball::SavedState>);

}  // namespace pv
