// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The scenery of a match: the composed court picture, the ten drifting clouds, the wave line at
// the bottom and the two score digits in the top corners.
#include <array>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "gfx/Bitmap.h"
#include "gfx/DirtyRectList.h"
#include "gfx/SpriteFrame.h"
#include "gfx/Surface.h"

namespace pv {

class Court {
 public:
  static constexpr int32_t kCloudCount = 10;
  static constexpr int32_t kDigitCount = 10;
  static constexpr int32_t kCloudSizes = 6;  // a pulsing cloud swells by 0 to 5 pixels a side

  Court();
  ~Court();
  Court(const Court&) = delete;
  Court& operator=(const Court&) = delete;

  // 0 when the court pieces (IDB_COURT) or the digits (IDB_DIGITS) cannot be loaded or are smaller
  // than the pictures cut from them.
  int32_t Init(Surface* front, Surface* background);
  // Draws the static court onto the front and then the background surface, scattering the
  // clouds each time and resetting the wave line. 1, or 0 and nothing drawn before Init succeeded.
  int32_t Compose();
  // One frame of clouds and waves on the front surface. 1, or 0 before Init succeeded.
  int32_t Animate();
  void DrawScores(int32_t leftScore, int32_t rightScore);
  // The tens digit at (x, y), only when there is one; the units digit at (x + 32, y). A negative
  // value, or a court that is not initialised, draws nothing.
  void DrawNumber(int32_t x, int32_t y, int32_t value);

  // Read-only views for tests and tools; k is 0..9.
  int32_t CloudX(int32_t k) const { return state_.cloudX[k]; }
  int32_t CloudY(int32_t k) const { return state_.cloudY[k]; }
  int32_t CloudSpeed(int32_t k) const { return state_.cloudSpeed[k]; }
  int32_t CloudPhase(int32_t k) const { return state_.cloudPhase[k]; }
  int32_t WaveOffset() const { return state_.waveOffset; }
  int32_t WaveVelocity() const { return state_.waveVelocity; }
  const DirtyRectList& Dirty() const { return dirty_; }

  // Puts the scenery into a chosen state, for tests and tools that replay one from a known
  // point; the game itself never calls these. A cloud k outside 0..9 is ignored; the phase is
  // taken modulo 11.
  void SetCloud(int32_t k, int32_t x, int32_t y, int32_t speed, int32_t phase);
  void SetWave(int32_t offset, int32_t velocity);

  // Where the clouds and the waves are, copied whole.
  struct TickState {
    std::array<int32_t, kCloudCount> cloudX{};
    std::array<int32_t, kCloudCount> cloudY{};
    std::array<int32_t, kCloudCount> cloudSpeed{};
    std::array<int32_t, kCloudCount> cloudPhase{};
    int32_t waveOffset = 0;
    int32_t waveVelocity = 2;
  };
  // The scenery and what its dirty list holds, for a snapshot of the game.
  struct SavedState : TickState {
    DirtyRectList::TickState dirty;
  };
  void Capture(SavedState* state) const;
  void Restore(const SavedState& state);

 private:
  int32_t PrepareCloudSizes();
  void ComposeOnto(Surface* target);
  void AnimateClouds();
  void AnimateWaves();
  // Records the rectangle before the frame is drawn there, so the next restore erases it.
  void AddDirty(const Rect& rect);

  Surface* front_ = nullptr;
  Surface* background_ = nullptr;
  std::unique_ptr<Bitmap> courtBitmap_;
  SpriteFrame cloudFrame_;
  SpriteFrame waveFrame_;
  std::unique_ptr<Bitmap> digitBitmap_;
  std::array<SpriteFrame, kDigitCount> digitFrames_;
  DirtyRectList dirty_;
  TickState state_;
  bool ready_ = false;  // Init succeeded: both pictures are loaded and cut
  // The cloud scaled once to each of its pulse sizes. Drawing these unscaled puts the very pixels
  // that scaling the cloud every frame would, at a fraction of the cost.
  std::array<std::unique_ptr<Bitmap>, kCloudSizes> cloudSizeBitmaps_;
  std::array<SpriteFrame, kCloudSizes> cloudSizeFrames_;
};

static_assert(std::is_trivially_copyable_v<Court::SavedState>);

}  // namespace pv
