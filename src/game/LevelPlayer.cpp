// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/LevelPlayer.h"

#include <cstdlib>

#include "core/CourtConstants.h"
#include "game/Ball.h"
#include "game/Player.h"

namespace pv {

namespace {

constexpr int32_t kHalfWidth = 216;
constexpr int32_t kRunSpeed = 6;         // pixels a frame, as the puffin runs
constexpr int32_t kMinHitSpeed = 15;     // a touched ball leaves at least this fast upwards
constexpr int32_t kFlightHorizon = 200;  // frames: every flight has come down by then

// How a level plays.
struct Style {
  int32_t reaction;        // frames before it takes in a changed flight
  int32_t reactionSpread;  // and up to this many more, drawn for each flight
  int32_t misjudge;        // its belief of a landing is off by up to this many pixels
  int32_t jumpPercent;     // of the flights it could jump for
  int32_t smashPercent;    // of the flights it jumps for
  int32_t divePercent;
  int32_t content;  // it stops this near the spot it runs to
  bool reads;       // reads every flight exactly and aims at the open court
};

constexpr Style kBeginner{10, 8, 40, 35, 0, 0, 12, false};
constexpr Style kEasy{6, 6, 28, 60, 30, 30, 10, false};
constexpr Style kHard{0, 0, 0, 100, 100, 100, 2, true};

const Style& StyleOf(ComputerLevel level) {
  switch (level) {
    case ComputerLevel::Beginner:
      return kBeginner;
    case ComputerLevel::Easy:
      return kEasy;
    default:
      // Normal never comes here: it is ComputerPlayer.
      return kHard;
  }
}

int32_t Towards(int32_t from, int32_t to) {
  return from < to ? 1 : -1;
}

// A ball coming down here is this side's to play: the middle line itself counts as the left
// half, as the score does.
bool OwnHalf(int32_t side, int32_t x) {
  return side == 0 ? x <= kNetX : x > kNetX;
}

// The middle of the own half, where a return is nearest wherever it comes.
int32_t Home(int32_t side) {
  return side * kHalfWidth + kHalfWidth / 2;
}

// Towards the net from the own half.
int32_t Netward(int32_t side) {
  return side == 0 ? 1 : -1;
}

// Where a flight meets the sand and how many frames it takes.
struct Landing {
  int32_t x = 0;
  int32_t frames = 0;
};

Landing LandingOf(BallSnapshot flight) {
  for (int32_t t = 1; t <= kFlightHorizon; ++t) {
    if (Ball::Fly(&flight) == 1) {
      return {flight.x, t};
    }
  }
  return {flight.x, kFlightHorizon};
}

// Where the ball is `frames` frames on, as the flight carries it.
BallSnapshot Ahead(BallSnapshot flight, int32_t frames) {
  for (int32_t t = 0; t < frames; ++t) {
    if (Ball::Fly(&flight) == 1) {
      break;
    }
  }
  return flight;
}

// Where the flight comes down through the height a standing puffin meets it at, the landing
// when that is sooner: the spot to stand under.
int32_t ReadSpot(BallSnapshot flight) {
  constexpr int32_t kHeadHeight = Player::kGroundY - 32;
  for (int32_t t = 1; t <= kFlightHorizon; ++t) {
    if (Ball::Fly(&flight) == 1 || (flight.vy > 0 && flight.y >= kHeadHeight)) {
      return flight.x;
    }
  }
  return flight.x;
}

// The flight a smash with these directions gives a ball met where it is now.
BallSnapshot Smashed(const BallSnapshot& ball, int32_t horizontal, int32_t vertical) {
  const int32_t s = ball.x < kNetX ? 1 : -1;
  const int32_t speed = std::abs(ball.vy) > kMinHitSpeed ? std::abs(ball.vy) : kMinHitSpeed;
  return {ball.x, ball.y, s * (std::abs(horizontal) + 1) * 10, speed * vertical * 2, 0};
}

// The smash that lands over the net: the first one found, or with `open`, the one the other
// puffin is least likely to reach. False when none lands over.
bool ChooseSmash(int32_t side, const Point& other, const BallSnapshot& ball, bool open,
                 PlayerInput* input) {
  bool found = false;
  int32_t best = 0;
  for (const int32_t horizontal : {1, 0}) {
    for (const int32_t vertical : {1, 0, -1}) {
      const Landing landing = LandingOf(Smashed(ball, horizontal, vertical));
      if (OwnHalf(side, landing.x)) {
        continue;
      }
      // How far the other puffin stays from the landing once it has run all the way.
      const int32_t margin = std::abs(landing.x - other.x) - kRunSpeed * landing.frames;
      if (!found || (open && margin > best)) {
        found = true;
        best = margin;
        input->horizontal = horizontal * Netward(side);
        input->vertical = vertical;
      }
      if (!open) {
        return true;
      }
    }
  }
  return found;
}

// A jump now meets the ball high while the puffin can still get under it.
bool JumpMeetsHigh(const Player& player, const BallSnapshot& ball) {
  // The other puffin may still smash a ball on its side: wait until it has come over.
  if (!OwnHalf(player.Side(), ball.x)) {
    return false;
  }
  int32_t y = Player::kGroundY;
  int32_t vy = -16;
  BallSnapshot flight = ball;
  for (int32_t t = 0; t <= 20; ++t) {
    y += vy;
    ++vy;
    if (t > 0 && Ball::Fly(&flight) == 1) {
      return false;
    }
    if (t >= 11 && std::abs(flight.y - y) <= 16 &&
        std::abs(flight.x - player.X()) <= kRunSpeed * t + 8 && OwnHalf(player.Side(), flight.x)) {
      return true;
    }
  }
  return false;
}

// A flight that changed (a touch, the serve) is taken in only after the level's reaction, and
// then believed off by its misjudging; each flight decides whether it is jumped for, smashed
// and dived for.
void TakeIn(const Style& style, const BallSnapshot& ball, ComputerMemory* memory) {
  if (ball.landingX != memory->seenLanding) {
    memory->seenLanding = ball.landingX;
    memory->wait = style.reaction + LevelPlayer::Draw(memory, style.reactionSpread + 1);
    memory->misjudged = LevelPlayer::Draw(memory, 2 * style.misjudge + 1) - style.misjudge;
    memory->jumps = LevelPlayer::Draw(memory, 100) < style.jumpPercent ? 1 : 0;
    memory->smashes = LevelPlayer::Draw(memory, 100) < style.smashPercent ? 1 : 0;
    memory->dives = LevelPlayer::Draw(memory, 100) < style.divePercent ? 1 : 0;
  }
  if (memory->wait > 0) {
    --memory->wait;
  } else {
    memory->knownLanding = memory->seenLanding + memory->misjudged;
  }
}

void DecideOnSand(const Player& player, const Style& style, const ComputerMemory& memory,
                  const BallSnapshot& ball, PlayerInput* input) {
  const int32_t side = player.Side();
  const int32_t x = player.X();
  const bool jump = style.reads ? JumpMeetsHigh(player, ball)
                                : std::abs(ball.vx) < 4 && std::abs(x - ball.x) < 32 &&
                                      ball.y > -36 && ball.y < 96 && ball.vy > 0;
  if (jump && memory.jumps == 1 && OwnHalf(side, memory.knownLanding)) {
    input->vertical = -1;
  }
  // A low ball in the own half, out of reach: dive towards it.
  if (memory.dives == 1 && memory.wait == 0 && OwnHalf(side, ball.landingX) &&
      OwnHalf(side, ball.x) && std::abs(x - ball.x) > 64 && ball.y > 174) {
    input->powerHit = 1;
    input->horizontal = Towards(x, ball.x);
  }
}

void DecideInAir(const Player& player, const Style& style, const ComputerMemory& memory,
                 const Point& other, const BallSnapshot& ball, PlayerInput* input) {
  const int32_t x = player.X();
  const BallSnapshot next = style.reads ? Ahead(ball, 1) : ball;
  // Once its ball is on the way over, Hard makes for its waiting place already in the air.
  const bool gone = style.reads && !OwnHalf(player.Side(), ball.landingX);
  if (!gone && std::abs(x - next.x) > 8) {
    input->horizontal = Towards(x, next.x);
  }
  if (memory.smashes == 1 && std::abs(x - ball.x) < 48 && std::abs(player.Y() - ball.y) < 48 &&
      ChooseSmash(player.Side(), other, ball, style.reads, input)) {
    input->powerHit = 1;
  }
}

}  // namespace

ComputerMemory LevelPlayer::Start(ComputerLevel level, int32_t side, uint32_t seed) {
  ComputerMemory memory;
  memory.level = level;
  memory.random = seed;
  memory.knownLanding = Home(side);
  memory.seenLanding = memory.knownLanding;
  return memory;
}

int32_t LevelPlayer::Draw(ComputerMemory* memory, int32_t n) {
  // Its own linear congruential generator, with other constants than the game's.
  memory->random = memory->random * 1664525u + 1013904223u;
  const auto value = static_cast<int32_t>((memory->random >> 16) & 0x7fffu);
  return n > 0 ? value % n : 0;
}

void LevelPlayer::Decide(const Player& player, ComputerMemory* memory, const Point& other,
                         const BallSnapshot& ball, PlayerInput* input) {
  if (input == nullptr || memory == nullptr) {
    return;
  }
  *input = PlayerInput{};
  const Style& style = StyleOf(memory->level);
  TakeIn(style, ball, memory);

  const int32_t side = player.Side();
  const int32_t x = player.X();
  int32_t target = Home(side);
  if (style.reads) {
    if (OwnHalf(side, ball.landingX)) {
      // Under the ball a little away from the net, so a plain touch sends it over.
      target = ReadSpot(ball) - 8 * Netward(side);
    }
  } else if (OwnHalf(side, memory->knownLanding)) {
    target = memory->knownLanding;
  }
  if (std::abs(x - target) > style.content) {
    input->horizontal = Towards(x, target);
  }

  switch (player.State()) {
    case PlayerState::Normal:
      DecideOnSand(player, style, *memory, ball, input);
      break;
    case PlayerState::Jump:
    case PlayerState::PowerHit:
      DecideInAir(player, style, *memory, other, ball, input);
      break;
    default:
      break;
  }
}

}  // namespace pv
