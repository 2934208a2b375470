// SPDX-License-Identifier: GPL-3.0-or-later
#include "headless/GameTrace.h"

#include "core/Random.h"
#include "game/Match.h"
#include "gfx/Surface.h"
#include "scene/TitleScene.h"

namespace tools::runner {

// Copies the state a frame left behind into plain records and formats them as a trace line.
// FrameTraceLine joins the parts: FrameFields for match, ball, players and random state, and on
// request TitleFieldsOf and FrontHash. The controller is taken as const, so its state must already
// be that of the finished frame. When the title ran, the phase alone is replaced; the other match
// fields are still read as they stand.
TraceFields FrameFields(const pv::GameController& controller, int32_t frame, bool titleRan) {
  const pv::Match& match = controller.GetMatch();
  const pv::Ball& ball = match.GetBall();
  const pv::Player& left = match.GetPlayer(0);
  const pv::Player& right = match.GetPlayer(1);
  TraceFields f;
  f.frame = frame;
  f.phase = titleRan ? kTitlePhase : static_cast<int32_t>(match.Phase());
  f.phaseTimer = match.PhaseTimer();
  f.leftScore = match.LeftScore();
  f.rightScore = match.RightScore();
  f.ballX = ball.X();
  f.ballY = ball.Y();
  f.ballVx = ball.Vx();
  f.ballVy = ball.Vy();
  f.leftState = static_cast<int32_t>(left.State());
  f.leftX = left.X();
  f.leftY = left.Y();
  f.rightState = static_cast<int32_t>(right.State());
  f.rightX = right.X();
  f.rightY = right.Y();
  f.randomState = pv::RandomState();
  return f;
}

TitleFields TitleFieldsOf(const pv::GameController& controller) {
  const pv::TitleScene& title = controller.GetTitle();
  TitleFields t;
  t.phase = title.Phase();
  t.state = static_cast<int32_t>(title.State());
  t.introCounter = title.IntroCounter();
  t.idleCounter = title.IdleCounter();
  t.cursor = title.Cursor();
  t.highlightSize = title.HighlightSize();
  t.logoCounter = title.LogoCounter();
  t.burstCounter = title.BurstCounter();
  t.scrollOffset = title.ScrollOffset();
  // The two levels come from the front surface, not from the title scene like the fields above.
  t.range0Level = controller.Front().GetLevel(0);
  t.range1Level = controller.Front().GetLevel(1);
  return t;
}

uint64_t FrontHash(const pv::GameController& controller) {
  const pv::PixelView& v = controller.Front().View();
  // Covers width times height stored indices without turning them into colours, so a change of
  // palette alone does not alter the hash.
  return Fnv1a64(v.pixels, static_cast<size_t>(v.width) * v.height);
}

std::string FrameTraceLine(const pv::GameController& controller, int32_t frame, bool titleRan,
                           bool withTitle, bool withHash) {
  std::optional<TitleFields> title;
  if (withTitle) {
    title = TitleFieldsOf(controller);
  }
  std::optional<uint64_t> hash;
  if (withHash) {
    hash = FrontHash(controller);
  }
  return FormatTraceLine(FrameFields(controller, frame, titleRan), title, hash);
}

}  // namespace tools::runner
