// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/Match.h"

#include <cassert>
#include <initializer_list>

#include "core/CourtConstants.h"
#include "core/Random.h"
#include "resources/ResourceIds.h"

namespace pv {
namespace {

constexpr int32_t kLeftServeX = 36;
constexpr int32_t kRightServeX = 396;
constexpr int32_t kLeftBallServeX = 56;
constexpr int32_t kRightBallServeX = 376;

constexpr int32_t kOpeningFrames = 70;
constexpr int32_t kReadyFrames = 30;
constexpr int32_t kGameSetFrames = 210;
constexpr int32_t kGameSetStart = 5;
constexpr int32_t kGameSetSkippable = 70;  // from here a power press ends the Game Set! banner
constexpr int32_t kSlowFrames = 6;         // frames after a point that wait and still play
constexpr int32_t kFadeOutAt = 5;
constexpr int32_t kServeAgainAfter = 10;
constexpr uint32_t kLeftLevelSeed = 0x1eff5eedu;
constexpr uint32_t kRightLevelSeed = 0x7e575eedu;

// Loads a picture and makes a frame of all of it; 0 when it is missing or smaller than the
// size its frame is drawn at.
int32_t LoadWhole(Bitmap& bitmap, SpriteFrame& frame, int32_t id, int32_t width, int32_t height) {
  if (bitmap.LoadResourceAtLeast(id, width, height) == 0) {
    return 0;
  }
  frame.Set(&bitmap, bitmap.GetBounds());
  return 1;
}

bool PowerPressed(const PlayerInput* inputs) {
  return inputs[0].powerHit == 1 || inputs[1].powerHit == 1;
}

}  // namespace

Match::Match()
    : court_(std::make_unique<Court>()),
      left_(std::make_unique<Player>()),
      right_(std::make_unique<Player>()),
      ball_(std::make_unique<Ball>()),
      shadowBitmap_(std::make_unique<Bitmap>()),
      goBitmap_(std::make_unique<Bitmap>()),
      readyBitmap_(std::make_unique<Bitmap>()),
      gameSetBitmap_(std::make_unique<Bitmap>()) {}

Match::~Match() = default;

int32_t Match::Init(Surface* front, Surface* background) {
  ready_ = false;
  front_ = front;
  background_ = background;
  if (left_->Init(front, background, 0) == 0 || right_->Init(front, background, 1) == 0 ||
      ball_->Init(front, background) == 0) {
    return 0;
  }
  if (shadowBitmap_->LoadResourceAtLeast(IDB_SHADOW, 32, 8) == 0) {
    return 0;
  }
  shadowFrame_.Set(shadowBitmap_.get(), {0, 0, 32, 8});
  if (LoadWhole(*goBitmap_, goFrame_, IDB_GO, 96, 24) == 0 ||
      LoadWhole(*readyBitmap_, readyFrame_, IDB_READY, 80, 24) == 0 ||
      LoadWhole(*gameSetBitmap_, gameSetFrame_, IDB_GAME_SET, 96, 24) == 0) {
    return 0;
  }
  dirty_.Bind(front, background);
  if (court_->Init(front, background) == 0) {
    return 0;
  }
  ready_ = true;
  return 1;
}

int32_t Match::StartMatch(int32_t leftIsComputer, int32_t rightIsComputer, int32_t pointsToWin,
                          ComputerLevel leftLevel, ComputerLevel rightLevel) {
  if (!ready_) {
    return 0;
  }
  // The levels' generators start from where the game's stands, so matches differ; reading it
  // draws nothing from it.
  const uint32_t seed = RandomState();
  left_->SetLevel(leftLevel, seed ^ kLeftLevelSeed);
  right_->SetLevel(rightLevel, seed ^ kRightLevelSeed);
  state_.leftScore = 0;
  state_.rightScore = 0;
  state_.pointsToWin = pointsToWin;
  court_->Compose();
  left_->SetComputer(leftIsComputer);
  right_->SetComputer(rightIsComputer);
  // The left side serves first; the serving side itself changes only with the first point.
  Serve(0);
  state_.phaseTimer = 0;
  state_.phase = MatchPhase::Opening;
  state_.demoTimer = leftIsComputer == 1 && rightIsComputer == 1 ? kDemoFrames : 0;
  return 1;
}

int32_t Match::StartComputerMatch(ComputerLevel leftLevel, ComputerLevel rightLevel,
                                  int32_t pointsToWin) {
  if (StartMatch(1, 1, pointsToWin, leftLevel, rightLevel) == 0) {
    return 0;
  }
  state_.demoTimer = 0;
  return 1;
}

void Match::Serve(int32_t side) {
  left_->Reset(kLeftServeX, Player::kGroundY);
  right_->Reset(kRightServeX, Player::kGroundY);
  ball_->Reset(side == 1 ? kRightBallServeX : kLeftBallServeX, 0, 0, 1);
}

int32_t Match::Step(PlayerInput* inputs) {
  waitMs_ = 0;
  if (!ready_) {
    return 0;
  }
  PlayerInput none[2] = {};
  if (inputs == nullptr) {
    inputs = none;
  }

  // Both records still hold what the devices gave: the computer writes into them only later.
  if (state_.demoTimer > 0) {
    --state_.demoTimer;
    if (state_.demoTimer <= 0 || PowerPressed(inputs)) {
      state_.phase = MatchPhase::Over;
    }
  }

  if (state_.phase == MatchPhase::PointPause) {
    const int32_t t = state_.phaseTimer;
    if (t >= 0 && t < kSlowFrames) {
      // The slow motion after a point: the next frame comes no sooner than 200 ms after this
      // one began, so the scorer can see the ball land. Ticks run again after a rollback do
      // not wait.
      waitMs_ = quiet_ ? 0 : kPauseWaitMs;
      if (t == kFadeOutAt) {
        StartFades(255, -25);
      }
    }
    if (t > kServeAgainAfter) {
      state_.phase = MatchPhase::Ready;
      state_.phaseTimer = 0;
      Serve(state_.servingSide);
      StartFades(0, 16);
    }
    ++state_.phaseTimer;
    if (state_.phaseTimer > kSlowFrames) {
      return 0;  // the fade-out goes on over a still picture
    }
  }

  left_->Dirty().Restore();
  right_->Dirty().Restore();
  ball_->Dirty().Restore();
  dirty_.Restore();

  court_->Animate();

  switch (state_.phase) {
    case MatchPhase::Opening:
      DrawOpening(state_.phaseTimer);
      ++state_.phaseTimer;
      if (state_.phaseTimer > kOpeningFrames) {
        state_.phase = MatchPhase::Rally;
      }
      break;
    case MatchPhase::Ready:
      if (state_.phaseTimer % 10 >= 5) {
        DrawReady();
      }
      ++state_.phaseTimer;
      if (state_.phaseTimer > kReadyFrames) {
        state_.phase = MatchPhase::Rally;
      }
      break;
    case MatchPhase::Over:
      return 1;
    case MatchPhase::GameSet:
      DrawGameSet(state_.phaseTimer);
      ++state_.phaseTimer;
      if (state_.phaseTimer > kGameSetFrames) {
        state_.phase = MatchPhase::Over;
      }
      if (state_.phaseTimer > kGameSetSkippable && PowerPressed(inputs)) {
        state_.phase = MatchPhase::Over;
      }
      PlayStep(inputs);
      break;
    case MatchPhase::Rally:
    case MatchPhase::PointPause:
      if (PlayStep(inputs) == 1 && state_.phase == MatchPhase::Rally) {
        ScorePoint();
      }
      break;
  }

  DrawFrame();
  return 0;
}

int32_t Match::PlayStep(PlayerInput* inputs) {
  const int32_t landed = ball_->Step();

  // The right puffin sees the left one already moved.
  const BallSnapshot leftView = ball_->Snapshot();
  left_->Update(&inputs[0], right_->Position(), &leftView);
  const BallSnapshot rightView = ball_->Snapshot();
  right_->Update(&inputs[1], left_->Position(), &rightView);

  Contact(*left_, inputs[0]);
  Contact(*right_, inputs[1]);
  return landed;
}

void Match::Contact(Player& player, const PlayerInput& input) {
  // One hit per touch, however many frames the touch lasts.
  if (ball_->Touches(player.X(), player.Y()) == 1) {
    if (player.Latch() == 0) {
      ball_->Hit(player.X(), player.Y(), input.horizontal, input.vertical, player.State());
      player.SetLatch(1);
    }
  } else {
    player.SetLatch(0);
  }
}

void Match::ScorePoint() {
  // A ball on the middle line itself counts as in the left half.
  const BallSnapshot landing = ball_->Snapshot();
  if (landing.x > kNetX) {
    state_.servingSide = 0;
    ++state_.leftScore;
  } else {
    state_.servingSide = 1;
    ++state_.rightScore;
  }
  if (state_.leftScore < state_.pointsToWin && state_.rightScore < state_.pointsToWin) {
    state_.phase = MatchPhase::PointPause;
    state_.phaseTimer = 0;
    return;
  }
  state_.phase = MatchPhase::GameSet;
  state_.phaseTimer = kGameSetStart;
  const int32_t leftWon = state_.leftScore >= state_.pointsToWin ? 1 : 0;
  left_->EndMatch(leftWon);
  right_->EndMatch(1 - leftWon);
}

void Match::StartFades(int32_t level, int32_t step) {
  if (front_ == nullptr) {
    return;
  }
  front_->StartFade(0, level, step);
  front_->StartFade(1, level, step);
}

void Match::DrawOpening(int32_t t) {
  // GO! grows from nothing around the net line while its top slides down from y = 50.
  const Rect frame = goFrame_.GetRect();
  const int32_t a = frame.width * t / 50;
  const int32_t b = frame.height * t / 50;
  const Rect rect{kNetX - a, 50 + 2 * b, 2 * a, 2 * b};
  AddDirty(rect);
  goFrame_.DrawScaled(front_->View(), rect.x, rect.y, rect.width, rect.height);
}

void Match::DrawReady() {
  const Rect frame = readyFrame_.GetRect();
  const Rect rect{kNetX - frame.width / 2, 50 - frame.height / 2, frame.width, frame.height};
  AddDirty(rect);
  readyFrame_.Draw(front_->View(), rect.x, rect.y, 0);
}

void Match::DrawGameSet(int32_t t) {
  // Game Set! shrinks from larger than the court to its own size, then stays.
  const Rect frame = gameSetFrame_.GetRect();
  const int32_t w = frame.width;
  const int32_t h = frame.height;
  if (t < 50) {
    const int32_t k = 50 - t;
    const int32_t a = w * k / 50;
    const int32_t b = h * k / 50;
    const Rect rect{kNetX - 2 * a - w / 2, 50 - 2 * b, w + 4 * a, h + 4 * b};
    AddDirty(rect);
    gameSetFrame_.DrawScaled(front_->View(), rect.x, rect.y, rect.width, rect.height);
    return;
  }
  const Rect rect{kNetX - w / 2, 50, w, h};
  AddDirty(rect);
  gameSetFrame_.Draw(front_->View(), rect.x, rect.y, 0);
}

void Match::DrawFrame() {
  // Shadows stay on the sand whatever the height; the right puffin lies over the left one, the
  // ball over both and the scores over everything.
  for (Player* player : {left_.get(), right_.get()}) {
    const int32_t x = player->X() - 16;
    AddDirty({x, kShadowY, 64, 64});
    shadowFrame_.Draw(front_->View(), x, kShadowY, 0);
    player->Draw(front_);
  }
  const int32_t ballShadowX = ball_->X() - 20;
  AddDirty({ballShadowX, kShadowY, 40, 40});
  shadowFrame_.Draw(front_->View(), ballShadowX, kShadowY, 0);
  ball_->Draw(front_);
  court_->DrawScores(state_.leftScore, state_.rightScore);
}

void Match::AddDirty(const Rect& rect) {
  [[maybe_unused]] const int32_t added = dirty_.Add(rect);
  assert(added == 1 && "the match's dirty list is full");
}

void Match::SetScoresForTest(int32_t left, int32_t right) {
  state_.leftScore = left;
  state_.rightScore = right;
}

void Match::SetPhaseForTest(MatchPhase phase, int32_t timer) {
  state_.phase = phase;
  state_.phaseTimer = timer;
}

void Match::Capture(SavedState* state) const {
  static_cast<TickState&>(*state) = state_;
  dirty_.Capture(&state->dirty);
  court_->Capture(&state->court);
  left_->Capture(&state->left);
  right_->Capture(&state->right);
  ball_->Capture(&state->ball);
}

void Match::Restore(const SavedState& state) {
  state_ = state;
  dirty_.Restore(state.dirty);
  court_->Restore(state.court);
  left_->Restore(state.left);
  right_->Restore(state.right);
  ball_->Restore(state.ball);
}

void Match::SetEffectLog(EffectLog* log) {
  left_->SetEffectLog(log);
  right_->SetEffectLog(log);
  ball_->SetEffectLog(log);
}

void Match::SetQuiet(bool quiet) {
  quiet_ = quiet;
  left_->SetQuiet(quiet);
  right_->SetQuiet(quiet);
  ball_->SetQuiet(quiet);
}

}  // namespace pv
