// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/Ball.h"

#include <cassert>
#include <cstdlib>

#include "core/CourtConstants.h"
#include "core/Random.h"
#include "resources/ResourceIds.h"

namespace pv {

namespace {

constexpr int32_t kBitmapWidth = 200;
constexpr int32_t kBitmapHeight = 80;

constexpr int32_t kBurstGroundY = 272;  // a landing burst sits on the sand line
constexpr int32_t kNetSide = 192;
constexpr int32_t kMinHitSpeed = 15;
constexpr int32_t kSpinRange = 50;

// x + vx beyond either wall turns the ball back.
bool PastWall(int32_t x, int32_t vx) {
  return x + vx < Ball::kLeftWall || x + vx > Ball::kRightWall;
}

bool OverNet(int32_t x, int32_t y) {
  return std::abs(x - kNetX) <= Ball::kNetHalfWidth && y > Ball::kNetTop;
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
  if (bitmap_->LoadResourceAtLeast(IDB_BALL, kBitmapWidth, kBitmapHeight) == 0) {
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
  state_.rotationFrame = 0;
  return 1;
}

void Ball::Reset(int32_t x, int32_t y, int32_t vx, int32_t vy) {
  state_.x = x;
  state_.y = y;
  state_.vx = vx;
  state_.vy = vy;
  state_.burstSize = 0;
  state_.powerTrail = 0;
  PredictLanding();
}

int32_t Ball::Step() {
  // |vx| stays within 20, so one correction keeps the spin in 0..49.
  state_.rotationAccumulator += state_.vx / 2;
  if (state_.rotationAccumulator < 0) {
    state_.rotationAccumulator += kSpinRange;
  } else if (state_.rotationAccumulator >= kSpinRange) {
    state_.rotationAccumulator -= kSpinRange;
  }
  state_.rotationFrame = state_.rotationAccumulator / 10;

  BallSnapshot flight{state_.x, state_.y, state_.vx, state_.vy, state_.landingX};
  const int32_t landed = Fly(&flight);
  state_.x = flight.x;
  state_.y = flight.y;
  state_.vx = flight.vx;
  state_.vy = flight.vy;
  if (landed == 1) {
    PlayAt(*groundSound_);
    state_.burstX = state_.x;
    state_.burstY = kBurstGroundY;
    state_.burstSize = kBurstStart;
  }
  return landed;
}

int32_t Ball::Fly(BallSnapshot* flight) {
  BallSnapshot& f = *flight;
  if (PastWall(f.x, f.vx)) {
    f.vx = -f.vx;
  }
  if (f.y + f.vy < 0) {
    f.vy = 1;
  }
  if (OverNet(f.x, f.y)) {
    if (f.y > kNetSide) {
      f.vx = AwayFromNet(f.x, f.vx);
    } else if (f.vy > 0) {
      f.vy = -f.vy;
    }
  }
  if (f.y + f.vy > kGroundY) {
    f.vy = -f.vy;
    f.y = kGroundY;
    return 1;
  }
  f.y += f.vy;
  f.x += f.vx;
  f.vy += 1;
  return 0;
}

BallSnapshot Ball::Snapshot() {
  const BallSnapshot snapshot{state_.x, state_.y, state_.vx, state_.vy, state_.landingX};
  PredictLanding();
  return snapshot;
}

void Ball::PredictLanding() {
  int32_t x = state_.x;
  int32_t y = state_.y;
  int32_t vx = state_.vx;
  int32_t vy = state_.vy;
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
      state_.landingX = x;
      return;
    }
    y += vy;
    x += vx;
    vy += 1;
  }
}

int32_t Ball::Touches(int32_t px, int32_t py) const {
  return std::abs(state_.x - px) <= 32 && std::abs(state_.y - py) <= 32 ? 1 : 0;
}

void Ball::Hit(int32_t px, int32_t /*py*/, int32_t horizontal, int32_t vertical,
               PlayerState state) {
  const int32_t d = std::abs(state_.x - px);
  if (state_.x < px) {
    state_.vx = -(d / 3);
  } else if (state_.x > px) {
    state_.vx = d / 3;
  }
  if (state_.vx == 0) {
    state_.vx = pv::random() % 3 - 1;
  }
  state_.vy = -std::abs(state_.vy);
  if (state_.vy > -kMinHitSpeed) {
    state_.vy = -kMinHitSpeed;
  }
  if (state == PlayerState::PowerHit) {
    // Always towards the half the ball is not in; a ball right over the net goes left.
    const int32_t s = state_.x < kNetX ? 1 : -1;
    state_.vx = s * (std::abs(horizontal) + 1) * 10;
    state_.vy = std::abs(state_.vy) * vertical * 2;
    state_.burstX = state_.x;
    state_.burstY = state_.y;
    state_.burstSize = kBurstStart;
    PlayAt(*smashSound_);
    state_.powerTrail = 1;
  } else {
    state_.powerTrail = 0;
  }
  PredictLanding();
}

void Ball::Draw(Surface* target) {
  if (target == nullptr) {
    return;
  }
  const PixelView& view = target->View();
  if (state_.powerTrail == 1) {
    AddDirty({state_.trailX2 - 20, state_.trailY2 - 20, kSize, kSize});
    olderTrailFrame_.Draw(view, state_.trailX2 - 20, state_.trailY2 - 20, 0);
    AddDirty({state_.trailX1 - 20, state_.trailY1 - 20, kSize, kSize});
    newerTrailFrame_.Draw(view, state_.trailX1 - 20, state_.trailY1 - 20, 0);
  }
  // The history moves on even while no trail is shown, so a smash trails at once.
  state_.trailX2 = state_.trailX1;
  state_.trailY2 = state_.trailY1;
  state_.trailX1 = state_.x;
  state_.trailY1 = state_.y;

  AddDirty(GetRect());
  // Only a flight set up from outside play (|vx| above 20) could push the spin out of range.
  if (state_.rotationFrame >= 0 && state_.rotationFrame < kRotationFrames) {
    rotationFrames_[state_.rotationFrame].Draw(view, state_.x - 20, state_.y - 20, 0);
  }

  if (state_.burstSize > 0) {
    state_.burstSize -= 2;
    const int32_t s = state_.burstSize;
    AddDirty({state_.burstX - s, state_.burstY - s, 2 * s, 2 * s});
    burstFrame_.DrawScaled(view, state_.burstX - s, state_.burstY - s, 2 * s, 2 * s);
  }
}

Rect Ball::GetRect() const {
  return {state_.x - 20, state_.y - 20, kSize, kSize};
}

int32_t Ball::SetRotationAccumulator(int32_t accumulator) {
  if (accumulator < 0 || accumulator >= kSpinRange) {
    return 0;
  }
  state_.rotationAccumulator = accumulator;
  state_.rotationFrame = accumulator / 10;
  return 1;
}

void Ball::AddDirty(const Rect& rect) {
  [[maybe_unused]] const int32_t added = dirty_.Add(rect);
  assert(added == 1 && "the ball's list is restored every frame and holds at most four");
}

void Ball::PlayAt(WaveSound& sound) const {
  effects_.PlayPanned(sound, (state_.x - kNetX) * 100, 0);
}

void Ball::Capture(SavedState* state) const {
  static_cast<TickState&>(*state) = state_;
  dirty_.Capture(&state->dirty);
}

void Ball::Restore(const SavedState& state) {
  state_ = state;
  dirty_.Restore(state.dirty);
}

}  // namespace pv
