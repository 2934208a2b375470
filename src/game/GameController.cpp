// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/GameController.h"

#include "audio/WaveSound.h"
#include "core/CourtConstants.h"
#include "core/Random.h"
#include "game/GameSnapshot.h"
#include "gfx/Bitmap.h"
#include "platform/platform.h"
#include "resources/ResourceIds.h"

namespace pv {

namespace {

// The two ranges split the 256 palette entries between them. Init defines both on the front
// surface and StartFadeIn starts both with the same step, so sprites and scenery brighten
// together.
constexpr int32_t kSpriteRange = 0;   // palette entries 0..127
constexpr int32_t kSceneryRange = 1;  // palette entries 128..255
constexpr int32_t kTitleFadeStep = 10;
constexpr int32_t kMatchFadeStep = 15;

}  // namespace

GameController::GameController()
    : front_(std::make_unique<Surface>()),
      background_(std::make_unique<Surface>()),
      music_(std::make_unique<MusicPlayer>()),
      match_(std::make_unique<Match>()),
      title_(std::make_unique<TitleScene>()) {}

GameController::~GameController() {
  // The owned objects go in the order they were made; the tune stops with its player.
  front_.reset();
  background_.reset();
  music_.reset();
  // Both surfaces are already gone here, so the destructors of the match and the title must not
  // touch the pointers Init gave them.
  match_.reset();
  title_.reset();
}

int32_t GameController::Init(platform::HWND window) {
  Bitmap palette;
  if (palette.LoadResource(IDB_PALETTE) == 0) {
    return 0;
  }
  platform::HDC dc = platform::GetDC(window);
  // The palette is a local that lives only for this call; both surfaces are created from its one
  // colour table, so they agree on what each pixel index means.
  if (front_->Create(dc, palette.ColourTable(), kCourtWidth, kCourtHeight) == 0 ||
      background_->Create(dc, palette.ColourTable(), kCourtWidth, kCourtHeight) == 0) {
    // Every GetDC needs its ReleaseDC, on the failing path as well as on the good one.
    platform::ReleaseDC(window, dc);
    return 0;
  }
  platform::ReleaseDC(window, dc);

  front_->DefineRange(kSpriteRange, 0, 127);
  front_->DefineRange(kSceneryRange, 128, 255);
  window_ = window;

  // The match and the title get plain pointers to surfaces the controller goes on owning, so this
  // has to come after both have been created.
  if (match_->Init(front_.get(), background_.get()) == 0 ||
      title_->Init(front_.get(), background_.get()) == 0) {
    return 0;
  }
  Restart();
  return 1;
}

int32_t GameController::Restart() {
  StopTune();
  // Set before the title is reset: even when that fails and 0 is returned without a fade, the next
  // Step runs the title and not the match.
  state_.state = ControllerState::InTitle;
  if (title_->Reset() == 0) {
    return 0;
  }
  StartFadeIn(kTitleFadeStep);
  return 1;
}

int32_t GameController::Step(PlayerInput* inputs) {
  // Cleared on every tick, so a title tick asks for no wait; MatchTick then writes the match's
  // own.
  waitMs_ = 0;
  // The state is looked at once a tick: when the title starts a match here, the match takes its
  // first step on the next tick.
  if (state_.state == ControllerState::InTitle) {
    TitleTick(inputs);
  } else {
    MatchTick(inputs);
  }
  return 1;
}

int32_t GameController::Present(platform::HDC dc, const Rect* rect) {
  if (rect == nullptr) {
    return 0;
  }
  front_->Present(dc, *rect);
  return 1;
}

int32_t GameController::Show(platform::HDC dc, const Rect* rect) {
  if (rect == nullptr) {
    return 0;
  }
  front_->Show(dc, *rect);
  return 1;
}

int32_t GameController::SetPointsToWin(int32_t points) {
  // Zero is accepted; only negative values are refused.
  if (points < 0) {
    return 0;
  }
  state_.pointsToWin = points;
  return 1;
}

void GameController::SetComputerLevel(ComputerLevel level) {
  state_.leftLevel = level;
  state_.rightLevel = level;
}

void GameController::SetComputerLevel(int32_t side, ComputerLevel level) {
  (side == 0 ? state_.leftLevel : state_.rightLevel) = level;
}

void GameController::SetEnglishPictures(bool english) {
  title_->SetEnglishPictures(english);
}

void GameController::TitleTick(PlayerInput* inputs) {
  const int32_t mode = title_->Step(inputs);
  if (mode != 0) {
    StartMatchForMode(mode);
  }
}

void GameController::StartMatchForMode(int32_t mode) {
  state_.state = ControllerState::InMatch;

  int32_t leftIsComputer = 0;
  int32_t rightIsComputer = 0;
  // The order of the tests matters: the demonstration is compared whole before any bit is looked
  // at, and a mode with both the two-player and the left-confirmed bits leaves both sides human.
  if (mode == TITLE_DEMO) {
    leftIsComputer = 1;
    rightIsComputer = 1;
  } else if ((mode & TITLE_TWO_PLAYERS) != 0) {
    // both human
  } else if ((mode & TITLE_LEFT_CONFIRMED) != 0) {
    rightIsComputer = 1;
  } else {
    leftIsComputer = 1;
  }
  // The demonstration always plays Normal, so the title's sequence stays as it was.
  const bool demonstration = mode == TITLE_DEMO;
  match_->StartMatch(leftIsComputer, rightIsComputer, state_.pointsToWin,
                     demonstration ? ComputerLevel::Normal : state_.leftLevel,
                     demonstration ? ComputerLevel::Normal : state_.rightLevel);
  EnterMatch();
}

void GameController::StartComputerMatch() {
  state_.state = ControllerState::InMatch;
  match_->StartComputerMatch(state_.leftLevel, state_.rightLevel, state_.pointsToWin);
  EnterMatch();
}

void GameController::EnterMatch() {
  // Numbers are never reused, even after a rollback. The first match gets 2; restoring a snapshot
  // from before it sets the current number back to 1, but the next match gets 3, so a snapshot
  // holding the pixels of 2 is not mistaken for it.
  backgroundGeneration_ = ++lastBackgroundGeneration_;  // the court was composed afresh

  StartTune();
  StartFadeIn(kMatchFadeStep);
  NotifyMatchActive(1);
}

void GameController::MatchTick(PlayerInput* inputs) {
  const int32_t over = match_->Step(inputs);
  // Read before a finished match sends the game back to the title, so the wait its last step asked
  // for still reaches the caller.
  waitMs_ = match_->WaitMs();
  if (over == 1) {
    Restart();
    NotifyMatchActive(0);
  }
}

void GameController::StartFadeIn(int32_t step) {
  front_->StartFade(kSpriteRange, 0, step);
  front_->StartFade(kSceneryRange, 0, step);
}

void GameController::StartTune() {
  if (effects_ != nullptr) {
    effects_->Add(EffectCall::Kind::TuneStart);
  } else if (!quiet_) {
    PlayTune();
  }
}

void GameController::StopTune() {
  if (effects_ != nullptr) {
    effects_->Add(EffectCall::Kind::TuneStop);
  } else if (!quiet_) {
    music_->Stop();
  }
}

void GameController::NotifyMatchActive(platform::WPARAM active) {
  if (effects_ != nullptr) {
    effects_->Add(active != 0 ? EffectCall::Kind::MatchActive : EffectCall::Kind::MatchOver);
  } else if (!quiet_) {
    // SendMessage returns only once the window has handled the message, so its handler runs in the
    // middle of the tick.
    platform::SendMessageA(window_, platform::WM_MATCH_ACTIVE, active, 0);
  }
}

void GameController::PlayTune() {
  // A match without its tune still plays.
  music_->Stop();
  if (music_->Load("bgm")) {
    music_->Play();
  }
}

void GameController::SetEffectLog(EffectLog* log) {
  // The log stays the caller's and must outlive its use here, until another log or null replaces
  // it.
  effects_ = log;
  match_->SetEffectLog(log);
  title_->SetEffectLog(log);
}

// Calls the tune and the window directly, past the log and the quiet flag: going through StartTune
// could add to the very log being walked.
void GameController::PlayEffects(const EffectLog& log) {
  for (const EffectCall& call : log.Calls()) {
    switch (call.kind) {
      case EffectCall::Kind::Play:
        if (call.panned) {
          call.sound->SetPan(call.pan);
        }
        call.sound->Play(call.position);
        break;
      case EffectCall::Kind::Stop:
        call.sound->Stop();
        break;
      case EffectCall::Kind::TuneStart:
        PlayTune();
        break;
      case EffectCall::Kind::TuneStop:
        music_->Stop();
        break;
      case EffectCall::Kind::MatchActive:
      case EffectCall::Kind::MatchOver: {
        const platform::WPARAM active = call.kind == EffectCall::Kind::MatchActive ? 1 : 0;
        platform::SendMessageA(window_, platform::WM_MATCH_ACTIVE, active, 0);
        break;
      }
    }
  }
}

void GameController::AdvanceFades() {
  front_->AdvanceFades();
}

void GameController::SetQuiet(bool quiet) {
  const bool wasQuiet = quiet_;
  // Only the change into quiet notes the state; asking for quiet again keeps the first one.
  // Restore overwrites the state, which is why quiet has to come first.
  if (quiet && !wasQuiet) {
    heardState_ = state_.state;
  }
  // Must be set before the calls below, since StartTune, StopTune and NotifyMatchActive do nothing
  // while it is on.
  quiet_ = quiet;
  match_->SetQuiet(quiet);
  title_->SetQuiet(quiet);
  // A game keeping its effects in a log hears of the tune and the notices from the log.
  if (quiet || !wasQuiet || effects_ != nullptr || state_.state == heardState_) {
    return;
  }
  // A match began or ended only in ticks that were run again: the player hears of it now.
  if (state_.state == ControllerState::InMatch) {
    StartTune();
    NotifyMatchActive(1);
  } else {
    StopTune();
    NotifyMatchActive(0);
  }
}

void GameController::Capture(GameSnapshot* snapshot) const {
  snapshot->controller = state_;
  title_->Capture(&snapshot->title);
  match_->Capture(&snapshot->match);
  front_->Capture(&snapshot->front);
  // A new snapshot carries number 0 and counting starts at 1, so its first capture always copies
  // the pixels.
  const bool sameBackground = snapshot->backgroundGeneration == backgroundGeneration_ &&
                              background_->Fits(snapshot->background);
  background_->Capture(&snapshot->background, !sameBackground);
  snapshot->backgroundGeneration = backgroundGeneration_;
  snapshot->randomState = RandomState();
}

int32_t GameController::Restore(const GameSnapshot& snapshot) {
  // Both surfaces are checked before anything is written, so a refused snapshot leaves no
  // half-restored game.
  if (!front_->Fits(snapshot.front) || !background_->Fits(snapshot.background)) {
    return 0;
  }
  state_ = snapshot.controller;
  title_->Restore(snapshot.title);
  match_->Restore(snapshot.match);
  front_->Restore(snapshot.front);
  // The comparison needs the number of the pixels now on the surface, so the number is taken over
  // only afterwards.
  background_->Restore(snapshot.background, snapshot.backgroundGeneration != backgroundGeneration_);
  backgroundGeneration_ = snapshot.backgroundGeneration;
  SetRandomState(snapshot.randomState);
  return 1;
}

}  // namespace pv
