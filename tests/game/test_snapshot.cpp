// SPDX-License-Identifier: GPL-3.0-or-later
// Going back to a snapshot of the game and running its ticks again, as a rollback does: the
// state, the picture shown and what the player hears come out exactly as if the game had never
// gone back; ticks run again are quiet and never wait.
#include "game/GameSnapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "audio/SoundDevice.h"
#include "core/CourtConstants.h"
#include "core/PlayerInput.h"
#include "core/Random.h"
#include "core/RgbImage.h"
#include "game/GameController.h"
#include "platform/backends/headless/headless.h"
#include "platform/platform.h"
#include "platform/sound/midi.h"
#include "platform/window/paint.h"

namespace {

using pv::ControllerState;
using pv::GameSnapshot;
using Inputs = std::array<pv::PlayerInput, 2>;
using Script = std::function<Inputs(int32_t tick)>;

constexpr int32_t kRing = 9;         // snapshots kept: enough to go back 8 ticks and run them
constexpr int32_t kMaxDepth = 8;     // ticks run again by the deepest rollback
constexpr int32_t kTitleAfter = 40;  // ticks a run goes on once the game is back in the title

// A quick hash of a presented picture, a pixel at a time.
uint64_t ImageHash(const std::vector<uint32_t>& pixels) {
  uint64_t h = 14695981039346656037ull;
  const uint32_t* p = pixels.data();
  for (size_t i = 0, n = pixels.size(); i < n; ++i) {
    h = (h ^ p[i]) * 1099511628211ull;
  }
  return h;
}

// Nobody touches anything: the title times out into the demonstration, which ends by itself.
Inputs Nobody(int32_t) {
  return {};
}

// The left side skips the intro and the logo, confirms the one-player item and then plays
// against the computer: it runs to and fro, jumps, smashes in the air and dives.
Inputs OnePlayer(int32_t tick) {
  Inputs in{};
  if (tick == 1 || tick == 3 || tick == 5) {
    in[0].powerHit = 1;
    return in;
  }
  if (tick < 6) {
    return in;
  }
  in[0].horizontal = (tick / 40) % 3 - 1;
  if (tick % 50 == 10) {
    in[0].vertical = -1;
  }
  if (tick % 50 == 18 || tick % 70 == 35) {
    in[0].powerHit = 1;
  }
  return in;
}

// The main window as far as the controller needs one: it counts the match notices.
class NoticeWindow {
 public:
  NoticeWindow() {
    platform::WNDCLASSA windowClass;
    windowClass.lpfnWndProc = &NoticeWindow::WindowProc;
    windowClass.lpszClassName = kClassName;
    platform::RegisterClassA(&windowClass);
    handle_ = platform::CreateWindowExA(0, kClassName, "snapshot", platform::WS_OVERLAPPEDWINDOW, 0,
                                        0, pv::kCourtWidth, pv::kCourtHeight, nullptr, nullptr,
                                        nullptr, nullptr);
    notices().clear();
  }
  ~NoticeWindow() { platform::DestroyWindow(handle_); }
  NoticeWindow(const NoticeWindow&) = delete;
  NoticeWindow& operator=(const NoticeWindow&) = delete;

  platform::HWND Handle() const { return handle_; }
  static std::vector<platform::WPARAM>& notices() {
    static std::vector<platform::WPARAM> list;
    return list;
  }

 private:
  static constexpr char kClassName[] = "SnapshotTest";
  static platform::LRESULT WindowProc(platform::HWND window, platform::UINT message,
                                      platform::WPARAM wParam, platform::LPARAM lParam) {
    if (message == platform::WM_MATCH_ACTIVE) {
      notices().push_back(wParam);
      return 0;
    }
    return platform::DefWindowProcA(window, message, wParam, lParam);
  }

  platform::HWND handle_ = nullptr;
};

// What a tick left: the state's hash, the presented image's hash and where the game was.
struct TickRecord {
  uint64_t state = 0;
  uint64_t image = 0;
  ControllerState where = ControllerState::InTitle;
  pv::MatchPhase phase = pv::MatchPhase::Opening;
};

// An effect as the player hears it: which sound, where, and when in the run.
struct Heard {
  uint64_t sound;
  int32_t pan;
  uint32_t time;
  friend bool operator==(const Heard&, const Heard&) = default;
};

class SnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = &platform::headless::Install();
    backend_->RecordMidi(true);  // the tune opens a stream without a soundfont
    window_ = std::make_unique<NoticeWindow>();
    device_ = std::make_unique<pv::SoundDevice>();
    ASSERT_TRUE(device_->Open(window_->Handle(), platform::DSSCL_NORMAL));
    controller_ = std::make_unique<pv::GameController>();
    ASSERT_EQ(controller_->Init(window_->Handle()), 1);
    controller_->Capture(&start_);
    image_ = {screen_.data(), pv::kCourtWidth, pv::kCourtHeight, pv::kCourtWidth};
    dc_ = platform::CreateImageDC(image_);
    backend_->ClearEffectPlays();
  }
  void TearDown() override {
    platform::DeleteDC(dc_);
    controller_.reset();
    device_.reset();
    window_.reset();
  }

  // A tick as the game runs it: one step, then the present, which moves the fades on.
  void LiveTick(const Script& script, int32_t tick) {
    Inputs in = script(tick);
    controller_->Step(in.data());
    askedMs_ += controller_->WaitMs();
    controller_->Present(dc_, &screenRect_);
  }
  // A tick run again: one step and the fades, nothing shown.
  void QuietTick(const Script& script, int32_t tick) {
    Inputs in = script(tick);
    controller_->Step(in.data());
    askedMs_ += controller_->WaitMs();
    controller_->AdvanceFades();
  }

  TickRecord Record() {
    controller_->Capture(&scratch_);
    return {scratch_.Hash(), ImageHash(screen_), controller_->State(),
            controller_->GetMatch().Phase()};
  }
  uint64_t StateHash() {
    controller_->Capture(&scratch_);
    return scratch_.Hash();
  }

  // A new copy of the game, so that its effects start as another's did: an effect refuses a
  // pan beyond the court's edge and keeps the one it had, which is no part of the game's state.
  void FreshGame() {
    controller_ = std::make_unique<pv::GameController>();
    ASSERT_EQ(controller_->Init(window_->Handle()), 1);
  }

  // Back to start-up, with the points to win the menu would have set.
  void Begin(int32_t pointsToWin) {
    ASSERT_EQ(controller_->Restore(start_), 1);
    ASSERT_EQ(controller_->SetPointsToWin(pointsToWin), 1);
  }

  // From start-up, every tick live, until the game has been in a match and back in the title
  // for kTitleAfter ticks.
  std::vector<TickRecord> StraightRun(const Script& script, int32_t pointsToWin) {
    Begin(pointsToWin);
    std::vector<TickRecord> run{TickRecord{}};  // tick 0 is start-up
    int32_t backInTitle = -1;
    for (int32_t tick = 1; tick < 5000; ++tick) {
      LiveTick(script, tick);
      run.push_back(Record());
      const bool wasInMatch = run[tick - 1].where == ControllerState::InMatch;
      if (wasInMatch && controller_->State() == ControllerState::InTitle) {
        backInTitle = tick;
      }
      if (backInTitle > 0 && tick == backInTitle + kTitleAfter) {
        break;
      }
    }
    EXPECT_GT(backInTitle, 0) << "the run never came back to the title";
    return run;
  }

  // The effects played since the log was last cleared, times counted from `start`.
  std::vector<Heard> HeardSince(uint32_t start) const {
    std::vector<Heard> heard;
    for (const platform::headless::EffectPlay& play : backend_->EffectPlays()) {
      heard.push_back({play.sound, play.pan, play.time - start});
    }
    return heard;
  }

  platform::headless::HeadlessBackend* backend_ = nullptr;
  std::unique_ptr<NoticeWindow> window_;
  std::unique_ptr<pv::SoundDevice> device_;
  std::unique_ptr<pv::GameController> controller_;
  GameSnapshot start_;
  GameSnapshot scratch_;
  uint32_t askedMs_ = 0;  // the waits the live and the quiet ticks asked for
  std::vector<uint32_t> screen_ = std::vector<uint32_t>(pv::kCourtWidth * pv::kCourtHeight);
  pv::RgbImage image_;
  platform::HDC dc_ = nullptr;
  const pv::Rect screenRect_{0, 0, pv::kCourtWidth, pv::kCourtHeight};
};

bool Saw(const std::vector<TickRecord>& run, pv::MatchPhase phase) {
  for (const TickRecord& r : run) {
    if (r.where == ControllerState::InMatch && r.phase == phase) {
      return true;
    }
  }
  return false;
}

// Before every tick the game goes back 1 to 8 ticks (the depth cycling), runs those ticks
// again quietly and then the tick itself live; the state, the presented picture and the effects
// heard must all be those of the run that never went back.
TEST_F(SnapshotTest, GoingBackAndRunningAgainGivesTheStraightRun) {
  struct Case {
    const char* what;
    Script script;
    int32_t pointsToWin;
    bool points;  // the run crosses points, their pauses and Game Set!; the computers' rally
                  // outlasts the demonstration
  };
  const Case cases[] = {
      {"the demonstration", Nobody, pv::GameController::kDefaultPointsToWin, false},
      {"a one-player match of two points", OnePlayer, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshGame();
    backend_->ClearEffectPlays();
    uint32_t runStart = platform::timeGetTime();
    const std::vector<TickRecord> straight = StraightRun(c.script, c.pointsToWin);
    const std::vector<Heard> straightHeard = HeardSince(runStart);
    ASSERT_FALSE(straightHeard.empty());
    ASSERT_EQ(Saw(straight, pv::MatchPhase::PointPause), c.points);
    ASSERT_EQ(Saw(straight, pv::MatchPhase::GameSet), c.points);

    FreshGame();
    backend_->ClearEffectPlays();
    runStart = platform::timeGetTime();
    Begin(c.pointsToWin);
    std::array<GameSnapshot, kRing> ring;
    controller_->Capture(&ring[0]);
    const int32_t last = static_cast<int32_t>(straight.size()) - 1;
    for (int32_t tick = 1; tick <= last; ++tick) {
      const int32_t depth = std::min(1 + tick % kMaxDepth, tick - 1);
      if (depth > 0) {
        const int32_t from = tick - 1 - depth;
        controller_->SetQuiet(true);
        ASSERT_EQ(controller_->Restore(ring[from % kRing]), 1);
        for (int32_t again = from + 1; again < tick; ++again) {
          QuietTick(c.script, again);
        }
        controller_->SetQuiet(false);
      }
      LiveTick(c.script, tick);
      controller_->Capture(&ring[tick % kRing]);
      const TickRecord now = Record();
      ASSERT_EQ(now.state, straight[tick].state) << "tick " << tick;
      ASSERT_EQ(now.image, straight[tick].image) << "tick " << tick;
    }
    EXPECT_EQ(HeardSince(runStart), straightHeard);
  }
}

TEST_F(SnapshotTest, OtherInputsAfterARestoreDivergeAndTheRealOnesComeBack) {
  const std::vector<TickRecord> straight = StraightRun(OnePlayer, 2);
  // Back to the first tick of the first rally, when both puffins stand and obey their input.
  int32_t from = 1;
  while (straight[from].where != ControllerState::InMatch ||
         straight[from].phase != pv::MatchPhase::Rally) {
    ++from;
  }
  const int32_t tick = from + 6;

  Begin(2);
  for (int32_t t = 1; t <= from; ++t) {
    LiveTick(OnePlayer, t);
  }
  GameSnapshot back;
  controller_->Capture(&back);

  // The left puffin jumps and smashes where it ran.
  const Script other = [](int32_t t) {
    Inputs in = OnePlayer(t);
    in[0].horizontal = 1;
    in[0].vertical = -1;
    in[0].powerHit = t % 3 == 0 ? 1 : 0;
    return in;
  };
  controller_->SetQuiet(true);
  for (int32_t t = from + 1; t <= tick; ++t) {
    QuietTick(other, t);
  }
  EXPECT_NE(StateHash(), straight[tick].state);

  ASSERT_EQ(controller_->Restore(back), 1);
  for (int32_t t = from + 1; t < tick; ++t) {
    QuietTick(OnePlayer, t);
  }
  controller_->SetQuiet(false);
  LiveTick(OnePlayer, tick);
  const TickRecord now = Record();
  EXPECT_EQ(now.state, straight[tick].state);
  EXPECT_EQ(now.image, straight[tick].image);
}

// A whole match run quietly: the same states tick by tick, but no wait asked for, no effect
// played, no tune and no notice to the window.
TEST_F(SnapshotTest, QuietTicksNeitherWaitNorSound) {
  backend_->ClearEffectPlays();
  askedMs_ = 0;
  const std::vector<TickRecord> straight = StraightRun(OnePlayer, 2);
  ASSERT_TRUE(Saw(straight, pv::MatchPhase::PointPause));
  // Six frames after a point that does not end the match ask for 200 ms each.
  EXPECT_GE(askedMs_, 6u * 200u);
  EXPECT_FALSE(backend_->EffectPlays().empty());
  ASSERT_EQ(NoticeWindow::notices().size(), 2u);

  backend_->ClearEffectPlays();
  NoticeWindow::notices().clear();
  askedMs_ = 0;
  controller_->SetQuiet(true);
  Begin(2);
  bool tuneOpened = false;
  for (int32_t tick = 1; tick < static_cast<int32_t>(straight.size()); ++tick) {
    QuietTick(OnePlayer, tick);
    tuneOpened = tuneOpened || platform::MidiStreamRate() != 0;
    ASSERT_EQ(StateHash(), straight[tick].state) << "tick " << tick;
  }
  controller_->SetQuiet(false);
  EXPECT_EQ(askedMs_, 0u);
  EXPECT_TRUE(backend_->EffectPlays().empty());
  EXPECT_FALSE(tuneOpened);
  EXPECT_TRUE(NoticeWindow::notices().empty()) << "the run ended in the title, as it began";
}

// The tune and the window follow the ticks that stand. The title's time-out into the
// demonstration hangs on the right side's input in its last tick (a cursor move restarts the
// wait), so a wrong guess there starts a demonstration that the real input does not, or the
// other way round; after the rollback the tune and the notices must say where the game is.
TEST_F(SnapshotTest, TheTuneAndTheNoticesCatchUpWithARollback) {
  // The tick in which the demonstration starts when nobody touches anything.
  Begin(pv::GameController::kDefaultPointsToWin);
  int32_t demoTick = 1;
  for (; demoTick < 1000 && controller_->State() == ControllerState::InTitle; ++demoTick) {
    LiveTick(Nobody, demoTick);
  }
  --demoTick;
  ASSERT_EQ(controller_->State(), ControllerState::InMatch);

  const auto rightMoves = [](bool moves) -> Script {
    return [moves](int32_t) {
      Inputs in{};
      in[1].vertical = moves ? 1 : 0;
      return in;
    };
  };
  struct Case {
    const char* what;
    bool guessMoves;  // the right side's input the live tick guessed
    bool realMoves;   // the one that arrived afterwards
    ControllerState want;
    std::vector<platform::WPARAM> notices;
  };
  const Case cases[] = {
      {"a start guessed wrongly", false, true, ControllerState::InTitle, {1, 0}},
      {"a start only the real input made", true, false, ControllerState::InMatch, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Begin(pv::GameController::kDefaultPointsToWin);
    const int32_t from = demoTick - 3;
    for (int32_t t = 1; t <= from; ++t) {
      LiveTick(Nobody, t);
    }
    GameSnapshot back;
    controller_->Capture(&back);
    NoticeWindow::notices().clear();
    LiveTick(Nobody, from + 1);
    LiveTick(Nobody, from + 2);
    LiveTick(rightMoves(c.guessMoves), demoTick);
    const bool guessedMatch = controller_->State() == ControllerState::InMatch;
    ASSERT_NE(guessedMatch, c.guessMoves);
    EXPECT_EQ(platform::MidiStreamRate() != 0, guessedMatch);

    controller_->SetQuiet(true);
    ASSERT_EQ(controller_->Restore(back), 1);
    QuietTick(Nobody, from + 1);
    QuietTick(Nobody, from + 2);
    QuietTick(rightMoves(c.realMoves), demoTick);
    EXPECT_EQ(platform::MidiStreamRate() != 0, guessedMatch) << "nothing changes while quiet";
    controller_->SetQuiet(false);

    EXPECT_EQ(controller_->State(), c.want);
    EXPECT_EQ(platform::MidiStreamRate() != 0, c.want == ControllerState::InMatch);
    EXPECT_EQ(NoticeWindow::notices(), c.notices);
  }
}

TEST_F(SnapshotTest, EveryPartOfTheStateCountsInTheHash) {
  // A moment of a rally, with something in every dirty list.
  Begin(2);
  for (int32_t t = 1; t < 1000 && (controller_->State() != ControllerState::InMatch ||
                                   controller_->GetMatch().Phase() != pv::MatchPhase::Rally);
       ++t) {
    LiveTick(OnePlayer, t);
  }
  ASSERT_EQ(controller_->GetMatch().Phase(), pv::MatchPhase::Rally);
  GameSnapshot base;
  controller_->Capture(&base);
  GameSnapshot again;
  controller_->Capture(&again);
  ASSERT_EQ(again.Hash(), base.Hash());
  ASSERT_GT(base.match.court.dirty.count, 0);

  struct Case {
    const char* what;
    std::function<void(GameSnapshot&)> change;
  };
  const Case cases[] = {
      {"controller state", [](GameSnapshot& s) { s.controller.state = ControllerState::InTitle; }},
      {"points to win", [](GameSnapshot& s) { ++s.controller.pointsToWin; }},
      {"title cursor", [](GameSnapshot& s) { ++s.title.cursor; }},
      {"match timer", [](GameSnapshot& s) { ++s.match.phaseTimer; }},
      {"match dirty list", [](GameSnapshot& s) { ++s.match.dirty.rectangles[0].x; }},
      {"court cloud", [](GameSnapshot& s) { ++s.match.court.cloudX[9]; }},
      {"court dirty list", [](GameSnapshot& s) { --s.match.court.dirty.count; }},
      {"left puffin", [](GameSnapshot& s) { ++s.match.left.leeway; }},
      {"right puffin dirty list", [](GameSnapshot& s) { ++s.match.right.dirty.rectangles[0].y; }},
      {"ball", [](GameSnapshot& s) { ++s.match.ball.trailY2; }},
      {"front range step", [](GameSnapshot& s) { ++s.front.ranges[1].step; }},
      {"front colours", [](GameSnapshot& s) { ++s.front.workingColours[255].rgbRed; }},
      {"front pixel", [](GameSnapshot& s) { ++s.front.pixels.back(); }},
      {"background pixel", [](GameSnapshot& s) { ++s.background.pixels[0]; }},
      {"random state", [](GameSnapshot& s) { ++s.randomState; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameSnapshot changed = base;
    c.change(changed);
    EXPECT_NE(changed.Hash(), base.Hash());
  }
}

TEST_F(SnapshotTest, CapturesReuseTheirBuffersAndAForeignSnapshotIsRefused) {
  GameSnapshot snapshot;
  controller_->Capture(&snapshot);
  const uint8_t* front = snapshot.front.pixels.data();
  const uint8_t* background = snapshot.background.pixels.data();
  for (int32_t t = 1; t < 30; ++t) {
    LiveTick(OnePlayer, t);
    controller_->Capture(&snapshot);
  }
  EXPECT_EQ(snapshot.front.pixels.data(), front);
  EXPECT_EQ(snapshot.background.pixels.data(), background);

  // Nothing of an empty snapshot is taken, not even the parts that would fit.
  const uint64_t now = StateHash();
  const uint32_t random = pv::RandomState();
  GameSnapshot empty;
  empty.randomState = random + 1;
  EXPECT_EQ(controller_->Restore(empty), 0);
  EXPECT_EQ(pv::RandomState(), random);
  EXPECT_EQ(StateHash(), now);
}

}  // namespace
