// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/ComputerPlayer.h"

#include <cstdlib>

#include "core/CourtConstants.h"
#include "core/Random.h"
#include "game/Ball.h"
#include "game/Player.h"

namespace pv {

namespace {

constexpr int32_t kHalfWidth = 216;

// The own half as the walking and the aiming see it: 0 < value < 216 on the left, value > 216
// on the right.
bool InOwnHalf(int32_t side, int32_t value) {
  return side * kHalfWidth < value && value < side * 2 * kHalfWidth + kHalfWidth;
}

// The dive keeps to the court itself: 216 < value < 432 on the right.
bool InDiveHalf(int32_t side, int32_t value) {
  return side * kHalfWidth < value && value < side * kHalfWidth + kHalfWidth;
}

int32_t Towards(int32_t from, int32_t to) {
  return from < to ? 1 : -1;
}

void DecideOnSand(const Player& player, const BallSnapshot& ball, PlayerInput* input) {
  const int32_t side = player.Side();
  const int32_t x = player.X();
  const int32_t leeway = player.Leeway();
  // A falling ball right overhead: jump for it.
  if (std::abs(ball.vx) < leeway + 3 && std::abs(x - ball.x) < 32 && ball.y > -36 &&
      ball.y < leeway * 10 + 84 && ball.vy > 0) {
    input->vertical = -1;
  }
  // A low ball in the own half, out of reach: dive towards it.
  if (InDiveHalf(side, ball.landingX) && InDiveHalf(side, ball.x) &&
      std::abs(x - ball.x) > leeway * 5 + 64 && ball.y > 174) {
    input->powerHit = 1;
    input->horizontal = Towards(x, ball.x);
  }
}

void DecideInAir(const Player& player, const Point& other, const BallSnapshot& ball,
                 PlayerInput* input) {
  const int32_t x = player.X();
  if (std::abs(x - ball.x) > 8) {
    input->horizontal = Towards(x, ball.x);
  }
  // Aim draws a random number, so it runs only once the ball is within reach.
  if (std::abs(x - ball.x) < 48 && std::abs(player.Y() - ball.y) < 48 &&
      ComputerPlayer::Aim(player, other, ball, input) != 0) {
    input->powerHit = 1;
    // Both puffins at the net: a flat smash would only meet the other one, so lob it.
    if (std::abs(x - other.x) < 80 && input->vertical != -1) {
      input->vertical = -1;
    }
  }
}

}  // namespace

void ComputerPlayer::Decide(Player& player, const Point& other, const BallSnapshot& ball,
                            PlayerInput* input) {
  if (input == nullptr) {
    return;
  }
  *input = PlayerInput{};

  const int32_t side = player.Side();
  const int32_t x = player.X();
  const int32_t leeway = player.Leeway();
  int32_t targetX = ball.landingX;
  // A ball far off that is not coming over: wait in the middle of the own half.
  if (std::abs(x - ball.x) > 100 && std::abs(ball.vx) < leeway + 5 &&
      !InOwnHalf(side, ball.landingX) && player.Chase() == 0) {
    targetX = side * kHalfWidth + kHalfWidth / 2;
  }

  if (std::abs(x - targetX) > leeway + 8) {
    input->horizontal = Towards(x, targetX);
  } else if (pv::random() % 20 == 0) {
    player.SetChase(pv::random() % 2);
  }

  switch (player.State()) {
    case PlayerState::Normal:
      DecideOnSand(player, ball, input);
      break;
    case PlayerState::Jump:
    case PlayerState::PowerHit:
      DecideInAir(player, other, ball, input);
      break;
    default:
      break;
  }
}

int32_t ComputerPlayer::Aim(const Player& player, const Point& other, const BallSnapshot& ball,
                            PlayerInput* input) {
  const int32_t r = pv::random() % 2;
  const int32_t side = player.Side();
  const int32_t downFirst[3] = {1, 0, -1};
  const int32_t upFirst[3] = {-1, 0, 1};
  const int32_t* verticals = r == 1 ? downFirst : upFirst;
  for (const int32_t n : {1, 0}) {
    for (int32_t i = 0; i < 3; ++i) {
      const int32_t v = verticals[i];
      const int32_t landing = SimulateLanding(player, n, v, ball);
      if (!InOwnHalf(side, landing) && std::abs(other.x - landing) > 64) {
        if (input != nullptr) {
          input->horizontal = n;
          input->vertical = v;
        }
        return 1;
      }
    }
  }
  return 0;
}

int32_t ComputerPlayer::SimulateLanding(const Player& /*player*/, int32_t horizontal,
                                        int32_t vertical, const BallSnapshot& ball) {
  int32_t x = ball.x;
  int32_t y = ball.y;
  const int32_t s = ball.x < kNetX ? 1 : -1;
  int32_t vx = s * (std::abs(horizontal) + 1) * 10;
  // The real smash leaves with at least 15 upwards; the guess takes the speed as it is.
  int32_t vy = vertical * std::abs(ball.vy) * 2;
  // This ends: |vx| is 10 or 20, so the ball crosses the net zone in a few steps, and outside
  // it vy grows every step.
  for (;;) {
    if (x + vx < Ball::kLeftWall || x + vx > Ball::kRightWall) {
      vx = -vx;
    }
    if (y + vy < 0) {
      vy = 1;
    }
    // Beside the net as well as on it, the guess bounces the ball up.
    if (std::abs(x - kNetX) <= Ball::kNetHalfWidth && y > Ball::kNetTop && vy > 0) {
      vy = -vy;
    }
    if (y + vy > Ball::kGroundY) {
      return x;
    }
    y += vy;
    x += vx;
    vy += 1;
  }
}

}  // namespace pv
