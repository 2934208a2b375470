// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One match between the left and the right puffin: the serve, the frame's fixed order of ball
// and players, the hits, the points and the score, the banners between rallies, the slow motion
// and fades after a point, and the end of the match (or of a demonstration).
#include <cstdint>
#include <memory>
#include <type_traits>

#include "core/ComputerLevel.h"
#include "core/PlayerInput.h"
#include "core/Rect.h"
#include "game/Ball.h"
#include "game/MatchPhase.h"
#include "game/Player.h"
#include "gfx/Bitmap.h"
#include "gfx/DirtyRectList.h"
#include "gfx/SpriteFrame.h"
#include "gfx/Surface.h"
#include "scene/Court.h"

namespace pv {

class Match {
 public:
  static constexpr int32_t kDemoFrames = 900;
  static constexpr uint32_t kPauseWaitMs = 200;
  static constexpr int32_t kShadowY = 269;  // the sand line every shadow lies on

  Match();
  ~Match();
  Match(const Match&) = delete;
  Match& operator=(const Match&) = delete;

  // 0 when a puffin, the ball, the shadow or a banner picture, or the court cannot be set up
  // (a picture that is missing or smaller than its listed size).
  int32_t Init(Surface* front, Surface* background);
  // Each flag 0 or 1; a computer side plays at its level. Both sides the computer's make the
  // demonstration. 1, or 0 and nothing done before a successful Init.
  int32_t StartMatch(int32_t leftIsComputer, int32_t rightIsComputer, int32_t pointsToWin,
                     ComputerLevel leftLevel = ComputerLevel::Normal,
                     ComputerLevel rightLevel = ComputerLevel::Normal);
  // Both sides the computer's at their levels, played to the end: no demonstration. The title
  // never starts one; the runner and the tournament do.
  int32_t StartComputerMatch(ComputerLevel leftLevel, ComputerLevel rightLevel,
                             int32_t pointsToWin);
  // One frame; inputs[0] is the left side's record, inputs[1] the right side's, and the
  // computer player may rewrite a computer side's record. 1 when the match is over.
  int32_t Step(PlayerInput* inputs);
  // How long after the last Step began the next may run: kPauseWaitMs for the slow frames after
  // a point, else 0. The step itself never waits: the loop that runs the frames keeps it.
  uint32_t WaitMs() const { return waitMs_; }
  // Both puffins to their serving places and the ball dropping on the server's side.
  void Serve(int32_t side);

  MatchPhase Phase() const { return state_.phase; }
  int32_t PhaseTimer() const { return state_.phaseTimer; }
  int32_t LeftScore() const { return state_.leftScore; }
  int32_t RightScore() const { return state_.rightScore; }
  int32_t DemoTimer() const { return state_.demoTimer; }
  int32_t ServingSide() const { return state_.servingSide; }
  int32_t PointsToWin() const { return state_.pointsToWin; }
  const Ball& GetBall() const { return *ball_; }
  // Side 0 is the left puffin, any other the right one.
  const Player& GetPlayer(int32_t side) const { return side == 0 ? *left_ : *right_; }
  const Court& GetCourt() const { return *court_; }
  const DirtyRectList& Dirty() const { return dirty_; }

  // For tests and tools that start from a chosen moment; the game itself never calls these.
  Ball& BallForTest() { return *ball_; }
  Player& PlayerForTest(int32_t side) { return side == 0 ? *left_ : *right_; }
  Court& CourtForTest() { return *court_; }
  void SetScoresForTest(int32_t left, int32_t right);
  void SetPhaseForTest(MatchPhase phase, int32_t timer);

  // Everything a frame can change in the match itself, copied whole.
  struct TickState {
    int32_t leftScore = 0;
    int32_t rightScore = 0;
    int32_t phaseTimer = 0;
    MatchPhase phase = MatchPhase::Opening;
    int32_t servingSide = 0;
    int32_t pointsToWin = 0;
    int32_t demoTimer = 0;
  };
  // The match with its dirty list, court, puffins and ball, for a snapshot of the game.
  struct SavedState : TickState {
    DirtyRectList::TickState dirty;
    Court::SavedState court;
    Player::SavedState left;
    Player::SavedState right;
    Ball::SavedState ball;
  };
  void Capture(SavedState* state) const;
  void Restore(const SavedState& state);
  // Quiet: the frames after a point ask for no wait and the puffins and the ball play no effect,
  // for ticks the game runs again after a rollback.
  void SetQuiet(bool quiet);
  // The puffins and the ball keep their effects in `log` instead of playing them; null plays.
  void SetEffectLog(EffectLog* log);

 private:
  // The ball's flight, both puffins' updates and their touches; 1 when the ball landed.
  int32_t PlayStep(PlayerInput* inputs);
  void Contact(Player& player, const PlayerInput& input);
  void ScorePoint();
  void StartFades(int32_t level, int32_t step);
  void DrawOpening(int32_t t);
  void DrawReady();
  void DrawGameSet(int32_t t);
  void DrawFrame();
  // Records the rectangle before anything is drawn there, so the next restore erases it.
  void AddDirty(const Rect& rect);

  Surface* front_ = nullptr;
  Surface* background_ = nullptr;
  std::unique_ptr<Court> court_;
  std::unique_ptr<Player> left_;
  std::unique_ptr<Player> right_;
  std::unique_ptr<Ball> ball_;
  std::unique_ptr<Bitmap> shadowBitmap_;
  SpriteFrame shadowFrame_;
  std::unique_ptr<Bitmap> goBitmap_;
  SpriteFrame goFrame_;
  std::unique_ptr<Bitmap> readyBitmap_;
  SpriteFrame readyFrame_;
  std::unique_ptr<Bitmap> gameSetBitmap_;
  SpriteFrame gameSetFrame_;
  DirtyRectList dirty_;
  TickState state_;
  bool ready_ = false;  // Init succeeded
  bool quiet_ = false;
  uint32_t waitMs_ = 0;  // what the last step asked of the next
};

static_assert(std::is_trivially_copyable_v<Match::SavedState>);

}  // namespace pv
