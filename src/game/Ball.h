#pragma once
// The volleyball of a match: its flight with bounces off the walls, the ceiling and the net, its
// landing, its answer to a player's touch, the landing point the computer aims by, and its
// pictures with the after-images of a smash and the burst of a landing or a smash.
#include <array>
#include <cstdint>
#include <memory>

#include "audio/EffectLog.h"
#include "audio/WaveSound.h"
#include "core/BallSnapshot.h"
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

  Ball();
  ~Ball();
  Ball(const Ball&) = delete;
  Ball& operator=(const Ball&) = delete;

  // 0 when either surface is missing, or the ball picture (104) cannot be loaded or is smaller
  // than the frames cut from it.
  int32_t Init(Surface* front, Surface* background);
  // A serve or any fresh flight: no burst, no after-images, and a new landing prediction.
  void Reset(int32_t x, int32_t y, int32_t vx, int32_t vy);
  // One frame of flight; 1 in the frame in which the ball meets the sand.
  int32_t Step();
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

  int32_t X() const { return x_; }
  int32_t Y() const { return y_; }
  int32_t Vx() const { return vx_; }
  int32_t Vy() const { return vy_; }
  int32_t LandingX() const { return landingX_; }
  int32_t Rotation() const { return rotationFrame_; }
  int32_t RotationAccumulator() const { return rotationAccumulator_; }
  int32_t BurstSize() const { return burstSize_; }
  int32_t BurstX() const { return burstX_; }
  int32_t BurstY() const { return burstY_; }
  int32_t PowerTrail() const { return powerTrail_; }
  // The ball's centre at the previous draw and at the draw before that.
  int32_t TrailX1() const { return trailX1_; }
  int32_t TrailY1() const { return trailY1_; }
  int32_t TrailX2() const { return trailX2_; }
  int32_t TrailY2() const { return trailY2_; }
  // (x - 20, y - 20, 40, 40).
  Rect GetRect() const;
  DirtyRectList& Dirty() { return dirty_; }
  const DirtyRectList& Dirty() const { return dirty_; }

  // Puts the spin into a chosen state, for tests and tools that replay a flight from a known
  // point; the game itself never calls this. 0 and no change unless 0 <= accumulator <= 49.
  int32_t SetRotationAccumulator(int32_t accumulator);

  // Everything a frame can change in the ball, for a snapshot of the game.
  struct SavedState {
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
    DirtyRectList::SavedState dirty;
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
  int32_t x_ = 0;
  int32_t y_ = 0;
  int32_t vx_ = 0;
  int32_t vy_ = 0;
  int32_t landingX_ = 0;
  int32_t rotationFrame_ = 0;
  int32_t rotationAccumulator_ = 0;
  int32_t burstSize_ = 0;
  int32_t burstX_ = 0;
  int32_t burstY_ = 0;
  int32_t trailX1_ = 0;
  int32_t trailY1_ = 0;
  int32_t trailX2_ = 0;
  int32_t trailY2_ = 0;
  int32_t powerTrail_ = 0;
  EffectOutput effects_;
};

}  // namespace pv
