// SPDX-License-Identifier: GPL-3.0-or-later
#include "scene/Court.h"

#include <cassert>

#include "core/CourtConstants.h"
#include "core/Random.h"
#include "resources/ResourceIds.h"

namespace pv {
namespace {

// The pieces cut from the court bitmap.
constexpr Rect kSandTile{0, 0, 16, 16};
constexpr Rect kSkyTile{16, 0, 16, 16};
constexpr Rect kPostCap{32, 0, 8, 8};
constexpr Rect kPostPiece{32, 8, 8, 8};
constexpr Rect kLeftLineEnd{40, 0, 16, 16};
constexpr Rect kLineMiddle{56, 0, 16, 16};
constexpr Rect kRightLineEnd{72, 0, 16, 16};
constexpr Rect kBorderTile{88, 0, 16, 16};
constexpr Rect kWavePiece{104, 0, 16, 32};
constexpr Rect kCloud{0, 16, 48, 24};
constexpr Rect kHorizonStrip{0, 48, kCourtWidth, 64};

// Everything cut from each bitmap lies inside these sizes; a smaller picture would be over-read.
constexpr int32_t kCourtBitmapWidth = kCourtWidth;
// The horizon strip reaches furthest down: 48 + 64 = 112.
constexpr int32_t kCourtBitmapHeight = 112;
constexpr int32_t kDigitSize = 32;
constexpr int32_t kDigitBitmapWidth = kDigitSize * Court::kDigitCount;

constexpr int32_t kTileSize = 16;
constexpr int32_t kHorizonY = 188;
constexpr int32_t kSandRowsY[] = {312, 296, 280, 264};
constexpr int32_t kBorderRowY = 248;
constexpr int32_t kCourtLineRowY = 264;
constexpr int32_t kPostX = 213;
constexpr int32_t kPostPieces = 13;

constexpr int32_t kCloudSkyHeight = 152;
// Far enough left that a cloud at its largest swell comes back unseen: -68 + 48 + 5 puts its right
// edge at -15.
constexpr int32_t kCloudReentryX = -68;
constexpr int32_t kPulsePhases = 11;
// How many pixels a cloud swells on each side in each pulse phase.
constexpr int32_t kPulse[kPulsePhases] = {0, 1, 2, 3, 4, 5, 4, 3, 2, 1, 0};

// Each pulse value is used as an index into cloudSizeFrames_, so a table entry of 6 or more has to
// stop the build rather than read past the array.
constexpr bool PulseFitsTheCloudSizes() {
  for (const int32_t b : kPulse) {
    if (b < 0 || b >= Court::kCloudSizes) {
      return false;
    }
  }
  return true;
}
static_assert(PulseFitsTheCloudSizes());

constexpr int32_t kWaveRestY = 314;
constexpr int32_t kWaveTop = 32;
// Offsets are subtracted from kWaveRestY, so a positive velocity moves the line up the picture. It
// rises two pixels a frame and sinks one.
constexpr int32_t kWaveRise = 2;
constexpr int32_t kWaveSink = -1;
constexpr int32_t kWaveDepths = 40;
constexpr int32_t kWaveJitter = 3;

constexpr int32_t kLeftScoreX = 14;
constexpr int32_t kRightScoreX = 354;
constexpr int32_t kScoreY = 10;

}  // namespace

Court::Court()
    : courtBitmap_(std::make_unique<Bitmap>()), digitBitmap_(std::make_unique<Bitmap>()) {
  for (std::unique_ptr<Bitmap>& bitmap : cloudSizeBitmaps_) {
    bitmap = std::make_unique<Bitmap>();
  }
}

Court::~Court() = default;

// ready_ is cleared first and set last, so an Init that fails, even after an earlier success,
// leaves Compose, Animate and DrawNumber doing nothing.
int32_t Court::Init(Surface* front, Surface* background) {
  ready_ = false;
  if (front == nullptr || background == nullptr) {
    return 0;
  }
  front_ = front;
  background_ = background;
  if (courtBitmap_->LoadResourceAtLeast(IDB_COURT, kCourtBitmapWidth, kCourtBitmapHeight) == 0) {
    return 0;
  }
  dirty_.Bind(front, background);
  // Must be set before PrepareCloudSizes, which scales this frame into the size pictures.
  cloudFrame_.Set(courtBitmap_.get(), kCloud);
  waveFrame_.Set(courtBitmap_.get(), kWavePiece);
  if (PrepareCloudSizes() == 0) {
    return 0;
  }
  if (digitBitmap_->LoadResourceAtLeast(IDB_DIGITS, kDigitBitmapWidth, kDigitSize) == 0) {
    return 0;
  }
  for (int32_t k = 0; k < kDigitCount; ++k) {
    digitFrames_[k].Set(digitBitmap_.get(), {kDigitSize * k, 0, kDigitSize, kDigitSize});
  }
  ready_ = true;
  return 1;
}

// Size b is the cloud grown by b pixels on all four sides, from 48 x 24 at b = 0 to 58 x 34 at b =
// 5. The index is the swell itself, so AnimateClouds can pick a frame straight from kPulse.
int32_t Court::PrepareCloudSizes() {
  for (int32_t b = 0; b < kCloudSizes; ++b) {
    const int32_t width = kCloud.width + 2 * b;
    const int32_t height = kCloud.height + 2 * b;
    Bitmap& bitmap = *cloudSizeBitmaps_[b];
    // A blank picture is all index 0, so the cloud's transparent pixels stay transparent.
    if (bitmap.CreateBlank(nullptr, nullptr, width, height) == 0) {
      return 0;
    }
    cloudFrame_.DrawScaled(bitmap.View(), 0, 0, width, height);
    cloudSizeFrames_[b].Set(&bitmap, {0, 0, width, height});
  }
  return 1;
}

int32_t Court::Compose() {
  if (!ready_) {
    return 0;
  }
  ComposeOnto(front_);
  ComposeOnto(background_);
  return 1;
}

// Paints back to front, each layer covering part of the one before, so the order of the blocks
// decides what stays visible.
void Court::ComposeOnto(Surface* target) {
  const PixelView& view = target->View();
  const Bitmap& pieces = *courtBitmap_;

  for (int32_t x = 0; x < kCourtWidth; x += kTileSize) {
    for (int32_t y = 0; y < kCourtHeight; y += kTileSize) {
      pieces.CopyTo(view, x, y, kSkyTile);
    }
  }
  // The strip spans rows 188 to 251; the border row painted later at 248 covers its last four.
  pieces.CopyTo(view, 0, kHorizonY, kHorizonStrip);

  // The lowest sand row lies wholly below the picture and the next is cut in half.
  for (const int32_t y : kSandRowsY) {
    for (int32_t x = 0; x < kCourtWidth; x += kTileSize) {
      pieces.CopyTo(view, x, y, kSandTile);
    }
  }
  for (int32_t x = 0; x < kCourtWidth; x += kTileSize) {
    pieces.CopyTo(view, x, kBorderRowY, kBorderTile);
  }
  // Painted after the sand because it shares y = 264 with the topmost sand row and replaces it:
  // one end piece on the left, one on the right and middle pieces between.
  const int32_t lineTiles = kCourtWidth / kTileSize;
  for (int32_t i = 0; i < lineTiles; ++i) {
    const Rect& tile = i == 0 ? kLeftLineEnd : i == lineTiles - 1 ? kRightLineEnd : kLineMiddle;
    pieces.CopyTo(view, kTileSize * i, kCourtLineRowY, tile);
  }

  SpriteFrame postPiece;
  SpriteFrame postCap;
  postPiece.Set(courtBitmap_.get(), kPostPiece);
  postCap.Set(courtBitmap_.get(), kPostCap);
  for (int32_t i = 0; i < kPostPieces; ++i) {
    const SpriteFrame& piece = i == kPostPieces - 1 ? postCap : postPiece;
    // Built from the bottom up: piece 0 lies at y = 34 * 8 = 272, and the cap, piece 12, at 22 * 8
    // = 176.
    piece.Draw(view, kPostX, (34 - i) * kPostPiece.height, 0);
  }

  // Clouds and waves never enter the static picture; both passes scatter the clouds, so the
  // second one decides where they start.
  for (int32_t k = 0; k < kCloudCount; ++k) {
    // Each cloud takes four random numbers, so one Compose takes eighty over its two passes.
    // Adding, removing or reordering these calls shifts all later values of the sequence, and with
    // them the scenery of a repeated game.
    state_.cloudX[k] = pv::random() % kCourtWidth;
    state_.cloudY[k] = pv::random() % kCloudSkyHeight;
    state_.cloudSpeed[k] = pv::random() % 2 + 1;
    state_.cloudPhase[k] = pv::random() % kPulsePhases;
  }
  state_.waveOffset = 0;
  state_.waveVelocity = kWaveRise;
}

// The restore has to come first: it erases what the previous frame drew, using the rectangles
// collected since then. Scores are in the same list, so they are erased too and must be drawn
// again after each call.
int32_t Court::Animate() {
  if (!ready_) {
    return 0;
  }
  dirty_.Restore();
  AnimateClouds();
  AnimateWaves();
  return 1;
}

void Court::AnimateClouds() {
  const PixelView& view = front_->View();
  for (int32_t k = 0; k < kCloudCount; ++k) {
    state_.cloudX[k] += state_.cloudSpeed[k];
    if (state_.cloudX[k] > kCourtWidth) {
      // Only position, height and speed are renewed; the pulse phase runs on without a jump.
      state_.cloudX[k] = kCloudReentryX;
      state_.cloudY[k] = pv::random() % kCloudSkyHeight;
      state_.cloudSpeed[k] = pv::random() % 2 + 1;
    }
    // Phases 10 and 0 both have a swell of 0, so a cloud rests at its plain size for two frames in
    // each cycle of eleven.
    state_.cloudPhase[k] = (state_.cloudPhase[k] + 1) % kPulsePhases;
    const int32_t b = kPulse[state_.cloudPhase[k]];
    // Moving the corner out by b while adding 2 * b to each side keeps the centre still: at b = 3
    // the cloud is 54 x 30, drawn three pixels further left and up.
    const Rect rect{state_.cloudX[k] - b, state_.cloudY[k] - b, kCloud.width + 2 * b,
                    kCloud.height + 2 * b};
    AddDirty(rect);
    cloudSizeFrames_[b].Draw(view, rect.x, rect.y, 0);
  }
}

void Court::AnimateWaves() {
  // From 0 the offset climbs by 2 to 32; the next step gives 34, which is cut back to 32 and turns
  // the line round. It then sinks by 1 until it reaches -1. The test for a negative velocity
  // matters there: a line rising from a new depth is also below 0, and without the test it would
  // be sent to another depth every frame.
  state_.waveOffset += state_.waveVelocity;
  if (state_.waveOffset > kWaveTop) {
    state_.waveOffset = kWaveTop;
    state_.waveVelocity = kWaveSink;
  } else if (state_.waveOffset < 0 && state_.waveVelocity < 0) {
    // Past the rest level the line drops out of sight to a new depth and rises from there.
    state_.waveVelocity = kWaveRise;
    state_.waveOffset = -(pv::random() % kWaveDepths);
  }
  const PixelView& view = front_->View();
  for (int32_t x = 0; x < kCourtWidth; x += kTileSize) {
    // Each piece gets its own jitter of 0 to 2 pixels every frame, which makes the line ripple. At
    // offset 32 the pieces lie at y = 282 to 284.
    const int32_t y = pv::random() % kWaveJitter - state_.waveOffset + kWaveRestY;
    AddDirty({x, y, kWavePiece.width, kWavePiece.height});
    waveFrame_.Draw(view, x, y, 0);
  }
}

void Court::DrawScores(int32_t leftScore, int32_t rightScore) {
  DrawNumber(kLeftScoreX, kScoreY, leftScore);
  DrawNumber(kRightScoreX, kScoreY, rightScore);
}

void Court::DrawNumber(int32_t x, int32_t y, int32_t value) {
  if (!ready_ || value < 0) {
    return;
  }
  const PixelView& view = front_->View();
  // Only the last two digits can be shown: 7 draws a lone 7 in the units place, 15 draws both
  // digits, and 123 draws 23, since 12 % 10 is 2.
  if (value / 10 != 0) {
    AddDirty({x, y, kDigitSize, kDigitSize});
    digitFrames_[(value / 10) % 10].Draw(view, x, y, 0);
  }
  AddDirty({x + kDigitSize, y, kDigitSize, kDigitSize});
  digitFrames_[value % 10].Draw(view, x + kDigitSize, y, 0);
}

void Court::SetCloud(int32_t k, int32_t x, int32_t y, int32_t speed, int32_t phase) {
  if (k < 0 || k >= kCloudCount) {
    return;
  }
  state_.cloudX[k] = x;
  state_.cloudY[k] = y;
  state_.cloudSpeed[k] = speed;
  // Kept inside the pulse table whatever a tool asks for.
  state_.cloudPhase[k] = (phase % kPulsePhases + kPulsePhases) % kPulsePhases;
}

// The values are taken as they are; if their sum is above 32, the next Animate cuts the offset
// back to 32 and starts the line sinking.
void Court::SetWave(int32_t offset, int32_t velocity) {
  state_.waveOffset = offset;
  state_.waveVelocity = velocity;
}

void Court::AddDirty(const Rect& rect) {
  // Restored every frame, the court never holds more than ten clouds, 27 wave pieces and four
  // digits.
  assert(dirty_.Count() < DirtyRectList::kCapacity);
  dirty_.Add(rect);
}

void Court::Capture(SavedState* state) const {
  // The cast selects the TickState base of the snapshot, so this assignment leaves its dirty
  // member alone and the next line fills that.
  static_cast<TickState&>(*state) = state_;
  dirty_.Capture(&state->dirty);
}

void Court::Restore(const SavedState& state) {
  // Copies just the TickState part of the snapshot; the dirty list is put back separately below.
  // Both are needed, or the next Animate would erase the wrong places.
  state_ = state;
  // Kept inside the pulse table, as SetCloud keeps it.
  for (int32_t& phase : state_.cloudPhase) {
    phase = (phase % kPulsePhases + kPulsePhases) % kPulsePhases;
  }
  dirty_.Restore(state.dirty);
}

}  // namespace pv
