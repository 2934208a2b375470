#include "game/Ball.h"

#include <cassert>
#include <cstdlib>

#include "core/CourtConstants.h"
#include "core/Random.h"

namespace pv {

namespace {

constexpr int32_t kBallBitmap = 104;
constexpr int32_t kBitmapWidth = 200;
constexpr int32_t kBitmapHeight = 80;

constexpr int32_t kLeftWall = 20;
constexpr int32_t kRightWall = 432;  // the centre may reach the court's edge: half the ball leaves
constexpr int32_t kGroundY = 252;
constexpr int32_t kBurstGroundY = 272;  // a landing burst sits on the sand line
constexpr int32_t kNetHalfWidth = 24;
constexpr int32_t kNetTop = 176;
constexpr int32_t kNetSide = 192;
constexpr int32_t kMinHitSpeed = 15;
constexpr int32_t kSpinRange = 50;

// x + vx beyond either wall turns the ball back.
bool PastWall(int32_t x, int32_t vx) {
  return x + vx < kLeftWall || x + vx > kRightWall;
}

bool OverNet(int32_t x, int32_t y) {
  return std::abs(x - kNetX) <= kNetHalfWidth && y > kNetTop;
}

// Away from the net, on the side where the centre is.
int32_t AwayFromNet(int32_t x, int32_t vx) {
  return x >= kNetX ? std::abs(vx) : -std::abs(vx);
}

}  // namespace

Ball::Ball()
    : bitmap_(std::make_unique<Bitmap>()),
      smashSound_(std::make_unique<WaveSound>()),
      groundSound_(std::make_unique<WaveSound>()) {}

Ball::~Ball() = default;

int32_t Ball::Init(Surface* front, Surface* background) {
  if (front == nullptr || background == nullptr) {
    return 0;
  }
  dirty_.Bind(front, background);
  if (bitmap_->LoadResource(kBallBitmap) == 0) {
    return 0;
  }
  const Rect bounds = bitmap_->GetBounds();
  if (bounds.width < kBitmapWidth || bounds.height < kBitmapHeight) {
    return 0;
  }
  for (int32_t i = 0; i < kRotationFrames; ++i) {
    rotationFrames_[i].Set(bitmap_.get(), {kSize * i, 0, kSize, kSize});
  }
  newerTrailFrame_.Set(bitmap_.get(), {kSize, kSize, kSize, kSize});
  olderTrailFrame_.Set(bitmap_.get(), {2 * kSize, kSize, kSize, kSize});
  burstFrame_.Set(bitmap_.get(), {0, kSize, kSize, kSize});
  smashSound_->LoadFromResourceId(WAVE_BALL_SMASH);
  groundSound_->LoadFromResourceId(WAVE_BALL_GROUND);
  rotationFrame_ = 0;
  return 1;
}

void Ball::Reset(int32_t x, int32_t y, int32_t vx, int32_t vy) {
  x_ = x;
  y_ = y;
  vx_ = vx;
  vy_ = vy;
  burstSize_ = 0;
  powerTrail_ = 0;
  PredictLanding();
}

int32_t Ball::Step() {
  // |vx| stays within 20, so one correction keeps the spin in 0..49.
  rotationAccumulator_ += vx_ / 2;
  if (rotationAccumulator_ < 0) {
    rotationAccumulator_ += kSpinRange;
  } else if (rotationAccumulator_ >= kSpinRange) {
    rotationAccumulator_ -= kSpinRange;
  }
  rotationFrame_ = rotationAccumulator_ / 10;

  if (PastWall(x_, vx_)) {
    vx_ = -vx_;
  }
  if (y_ + vy_ < 0) {
    vy_ = 1;
  }
  if (OverNet(x_, y_)) {
    if (y_ > kNetSide) {
      vx_ = AwayFromNet(x_, vx_);
    } else if (vy_ > 0) {
      vy_ = -vy_;
    }
  }
  if (y_ + vy_ > kGroundY) {
    PlayAt(*groundSound_);
    vy_ = -vy_;
    y_ = kGroundY;
    burstX_ = x_;
    burstY_ = kBurstGroundY;
    burstSize_ = kBurstStart;
    return 1;
  }
  y_ += vy_;
  x_ += vx_;
  vy_ += 1;
  return 0;
}

BallSnapshot Ball::Snapshot() {
  const BallSnapshot snapshot{x_, y_, vx_, vy_, landingX_};
  PredictLanding();
  return snapshot;
}

void Ball::PredictLanding() {
  int32_t x = x_;
  int32_t y = y_;
  int32_t vx = vx_;
  int32_t vy = vy_;
  // This ends: vx is never 0 inside the net zone, so a ball there leaves it, and outside it vy
  // grows every step. Unlike the flight, a ball exactly at y = 192 counts as beside the net.
  for (;;) {
    if (PastWall(x, vx)) {
      vx = -vx;
    }
    if (y + vy < 0) {
      vy = 1;
    }
    if (OverNet(x, y)) {
      if (y < kNetSide) {
        if (vy > 0) {
          vy = -vy;
        }
      } else {
        vx = AwayFromNet(x, vx);
      }
    }
    if (y + vy > kGroundY) {
      landingX_ = x;
      return;
    }
    y += vy;
    x += vx;
    vy += 1;
  }
}

int32_t Ball::Touches(int32_t px, int32_t py) const {
  return std::abs(x_ - px) <= 32 && std::abs(y_ - py) <= 32 ? 1 : 0;
}

void Ball::Hit(int32_t px, int32_t /*py*/, int32_t horizontal, int32_t vertical,
               PlayerState state) {
  const int32_t d = std::abs(x_ - px);
  if (x_ < px) {
    vx_ = -(d / 3);
  } else if (x_ > px) {
    vx_ = d / 3;
  }
  if (vx_ == 0) {
    vx_ = random() % 3 - 1;
  }
  vy_ = -std::abs(vy_);
  if (vy_ > -kMinHitSpeed) {
    vy_ = -kMinHitSpeed;
  }
  if (state == PlayerState::PowerHit) {
    // Always towards the half the ball is not in; a ball right over the net goes left.
    const int32_t s = x_ < kNetX ? 1 : -1;
    vx_ = s * (std::abs(horizontal) + 1) * 10;
    vy_ = std::abs(vy_) * vertical * 2;
    burstX_ = x_;
    burstY_ = y_;
    burstSize_ = kBurstStart;
    PlayAt(*smashSound_);
    powerTrail_ = 1;
  } else {
    powerTrail_ = 0;
  }
  PredictLanding();
}

void Ball::Draw(Surface* target) {
  if (target == nullptr) {
    return;
  }
  const PixelView& view = target->View();
  if (powerTrail_ == 1) {
    AddDirty({trailX2_ - 20, trailY2_ - 20, kSize, kSize});
    olderTrailFrame_.Draw(view, trailX2_ - 20, trailY2_ - 20, 0);
    AddDirty({trailX1_ - 20, trailY1_ - 20, kSize, kSize});
    newerTrailFrame_.Draw(view, trailX1_ - 20, trailY1_ - 20, 0);
  }
  // The history moves on even while no trail is shown, so a smash trails at once.
  trailX2_ = trailX1_;
  trailY2_ = trailY1_;
  trailX1_ = x_;
  trailY1_ = y_;

  AddDirty(GetRect());
  // Only a flight set up from outside play (|vx| above 20) could push the spin out of range.
  if (rotationFrame_ >= 0 && rotationFrame_ < kRotationFrames) {
    rotationFrames_[rotationFrame_].Draw(view, x_ - 20, y_ - 20, 0);
  }

  if (burstSize_ > 0) {
    burstSize_ -= 2;
    const int32_t s = burstSize_;
    AddDirty({burstX_ - s, burstY_ - s, 2 * s, 2 * s});
    burstFrame_.DrawScaled(view, burstX_ - s, burstY_ - s, 2 * s, 2 * s);
  }
}

Rect Ball::GetRect() const {
  return {x_ - 20, y_ - 20, kSize, kSize};
}

int32_t Ball::SetRotationAccumulator(int32_t accumulator) {
  if (accumulator < 0 || accumulator >= kSpinRange) {
    return 0;
  }
  rotationAccumulator_ = accumulator;
  rotationFrame_ = accumulator / 10;
  return 1;
}

void Ball::AddDirty(const Rect& rect) {
  [[maybe_unused]] const int32_t added = dirty_.Add(rect);
  assert(added == 1 && "the ball's list is restored every frame and holds at most four");
}

void Ball::PlayAt(WaveSound& sound) const {
  effects_.PlayPanned(sound, (x_ - kNetX) * 100, 0);
}

void Ball::Capture(SavedState* state) const {
  state->x = x_;
  state->y = y_;
  state->vx = vx_;
  state->vy = vy_;
  state->landingX = landingX_;
  state->rotationFrame = rotationFrame_;
  state->rotationAccumulator = rotationAccumulator_;
  state->burstSize = burstSize_;
  state->burstX = burstX_;
  state->burstY = burstY_;
  state->trailX1 = trailX1_;
  state->trailY1 = trailY1_;
  state->trailX2 = trailX2_;
  state->trailY2 = trailY2_;
  state->powerTrail = powerTrail_;
  dirty_.Capture(&state->dirty);
}

void Ball::Restore(const SavedState& state) {
  x_ = state.x;
  y_ = state.y;
  vx_ = state.vx;
  vy_ = state.vy;
  landingX_ = state.landingX;
  rotationFrame_ = state.rotationFrame;
  rotationAccumulator_ = state.rotationAccumulator;
  burstSize_ = state.burstSize;
  burstX_ = state.burstX;
  burstY_ = state.burstY;
  trailX1_ = state.trailX1;
  trailY1_ = state.trailY1;
  trailX2_ = state.trailX2;
  trailY2_ = state.trailY2;
  powerTrail_ = state.powerTrail;
  dirty_.Restore(state.dirty);
}

}  // namespace pv
