#include "game/GameController.h"

#include "core/CourtConstants.h"
#include "gfx/Bitmap.h"
#include "platform/platform.h"

namespace pv {

namespace {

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
  match_.reset();
  title_.reset();
}

int32_t GameController::Init(platform::HWND window) {
  Bitmap palette;
  if (palette.LoadResource(kPaletteBitmap) == 0) {
    return 0;
  }
  platform::HDC dc = platform::GetDC(window);
  if (front_->Create(dc, palette.ColourTable(), kCourtWidth, kCourtHeight) == 0 ||
      background_->Create(dc, palette.ColourTable(), kCourtWidth, kCourtHeight) == 0) {
    platform::ReleaseDC(window, dc);
    return 0;
  }
  platform::ReleaseDC(window, dc);

  front_->DefineRange(kSpriteRange, 0, 127);
  front_->DefineRange(kSceneryRange, 128, 255);
  window_ = window;

  if (match_->Init(front_.get(), background_.get()) == 0 ||
      title_->Init(front_.get(), background_.get()) == 0) {
    return 0;
  }
  Restart();
  return 1;
}

int32_t GameController::Restart() {
  music_->Stop();
  state_ = ControllerState::InTitle;
  if (title_->Reset() == 0) {
    return 0;
  }
  StartFadeIn(kTitleFadeStep);
  return 1;
}

int32_t GameController::Step(PlayerInput* inputs) {
  if (state_ == ControllerState::InTitle) {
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

int32_t GameController::SetPointsToWin(int32_t points) {
  if (points < 0) {
    return 0;
  }
  pointsToWin_ = points;
  return 1;
}

void GameController::TitleTick(PlayerInput* inputs) {
  const int32_t mode = title_->Step(inputs);
  if (mode != 0) {
    StartMatchForMode(mode);
  }
}

void GameController::StartMatchForMode(int32_t mode) {
  state_ = ControllerState::InMatch;

  int32_t leftIsComputer = 0;
  int32_t rightIsComputer = 0;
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
  match_->StartMatch(leftIsComputer, rightIsComputer, pointsToWin_);

  // A match without its tune still plays.
  music_->Stop();
  if (music_->Load("bgm")) {
    music_->Play();
  }
  StartFadeIn(kMatchFadeStep);
  platform::SendMessageA(window_, platform::WM_MATCH_ACTIVE, 1, 0);
}

void GameController::MatchTick(PlayerInput* inputs) {
  if (match_->Step(inputs) == 1) {
    Restart();
    platform::SendMessageA(window_, platform::WM_MATCH_ACTIVE, 0, 0);
  }
}

void GameController::StartFadeIn(int32_t step) {
  front_->StartFade(kSpriteRange, 0, step);
  front_->StartFade(kSceneryRange, 0, step);
}

}  // namespace pv
