#include "app/GameWindow.h"

#include <cstdio>

#include "app/resource_ids.h"
#include "core/CourtConstants.h"
#include "platform/clock.h"
#include "platform/platform.h"

namespace pv {

GameWindow::GameWindow() {
  soundDevice_ = std::make_unique<SoundDevice>();
  controller_ = std::make_unique<GameController>();
  keyHelp_ = std::make_unique<KeyHelpDialog>();
  leftDevice_ = std::make_unique<InputDevice>(0);
  rightDevice_ = std::make_unique<InputDevice>(1);
  frameInterval_ = kMediumInterval;
  inputs_ = {};
  InstallKeyLayouts();
  lastTick_ = platform::timeGetTime();
}

GameWindow::~GameWindow() {
  if (IdleTarget() == this) {
    SetIdleTarget(nullptr);
  }
  // The controller's tune and effects go before the device they play on. Each member is
  // cleared as it goes, so a message that arrives while the dialog is torn down finds it gone.
  controller_.reset();
  soundDevice_.reset();
  keyHelp_.reset();
  leftDevice_.reset();
  rightDevice_.reset();
}

Rect GameWindow::ComputeDefaultGeometry() {
  using platform::GetSystemMetrics;
  return Rect{GetSystemMetrics(platform::SM_CXSCREEN) / 2 - kCourtWidth / 2,
              GetSystemMetrics(platform::SM_CYSCREEN) / 2 - kCourtHeight / 2,
              kCourtWidth + 2 * GetSystemMetrics(platform::SM_CXFRAME),
              kCourtHeight + 2 * GetSystemMetrics(platform::SM_CYFRAME) +
                  GetSystemMetrics(platform::SM_CYCAPTION) + GetSystemMetrics(platform::SM_CYMENU)};
}

void GameWindow::InstallKeyLayouts() {
  InputDevice* devices[2] = {leftDevice_.get(), rightDevice_.get()};
  for (int32_t device = 0; device < 2; ++device) {
    for (int32_t layout = 0; layout < 2; ++layout) {
      devices[device]->SetLayout(layout, KeyLayouts::GameLayout(device, layout));
    }
    devices[device]->SetPressOnly(kGamePressOnly);
  }
}

bool GameWindow::Start() {
  if (!Create(0, "Main", kGameTitle, platform::WS_OVERLAPPEDWINDOW, ComputeDefaultGeometry(),
              nullptr, nullptr, platform::MAKEINTRESOURCEA(IDI_GAME_ICON),
              platform::MAKEINTRESOURCEA(IDR_MENU1), nullptr, true)) {
    startFailure_ = "cannot create the main window";
    return false;
  }
  CheckSpeedItem(ID_SPEED_MEDIUM);
  CheckPointsItem(ID_POINTS_15);
  // Without a sound device the game runs silent.
  soundDevice_->Open(Handle(), platform::DSSCL_NORMAL);
  if (controller_->Init(Handle()) == 0) {
    startFailure_ = "a picture of the game is missing or damaged";
    return false;
  }
  SetIdleTarget(this);
  platform::ShowWindow(Handle(), platform::SW_SHOW);
  SetPause(false);
  return true;
}

LRESULT GameWindow::HandleMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == platform::WM_MATCH_ACTIVE) {
    LockPointsItems(wParam != 0);
  }
  return FrameWindow::HandleMessage(handle, message, wParam, lParam);
}

void GameWindow::OnClose() {
  platform::PostQuitMessage(0);
}

// The main window keeps whatever size the player gives it; the picture is stretched over it.
void GameWindow::OnSize(WPARAM, UINT, UINT) {}

void GameWindow::OnKeyDown(WPARAM virtualKey, LPARAM) {
  if (virtualKey == platform::VK_ESCAPE) {
    SetPause(!paused_);
  }
}

bool GameWindow::OnCommand(UINT, WPARAM command, LPARAM) {
  if (controller_ == nullptr || keyHelp_ == nullptr) {
    return false;
  }
  const uint32_t id = platform::LOWORD(command);
  switch (id) {
    case ID_GAME_EXIT:
      platform::PostQuitMessage(0);
      return true;
    case ID_HELP_KEYS:
      keyHelp_->Open(IDD_KEY_HELP, Handle(), true);
      return true;
    case ID_GAME_RESTART:
      controller_->Restart();
      if (paused_) {
        SetPause(false);
      }
      LockPointsItems(false);
      return true;
    case ID_SPEED_SLOW:
      frameInterval_ = kSlowInterval;
      CheckSpeedItem(id);
      return true;
    case ID_SPEED_MEDIUM:
      frameInterval_ = kMediumInterval;
      CheckSpeedItem(id);
      return true;
    case ID_SPEED_FAST:
      frameInterval_ = kFastInterval;
      CheckSpeedItem(id);
      return true;
    case ID_POINTS_5:
    case ID_POINTS_10:
    case ID_POINTS_15:
      CheckPointsItem(id);
      return true;
    case ID_HELP_DEFAULT_SIZE:
      RestoreDefaultGeometry();
      return true;
    case ID_GAME_PAUSE:
      SetPause(!paused_);
      return true;
    default:
      return false;
  }
}

void GameWindow::Draw(HDC dc) {
  RECT client;
  if (controller_ == nullptr) {
    return;
  }
  if (!GetClientArea(&client)) {
    return;
  }
  const Rect rect{0, 0, client.right - client.left, client.bottom - client.top};
  controller_->Present(dc, &rect);
}

bool GameWindow::OnIdle() {
  if (controller_ == nullptr || leftDevice_ == nullptr || rightDevice_ == nullptr) {
    return false;
  }
  if (platform::timeGetTime() - lastTick_ < frameInterval_) {
    return false;
  }
  lastTick_ = platform::timeGetTime();
  // Left wins over right and up over down when both are held.
  inputs_[0] = InputDevice::ToPlayerInput(leftDevice_->Read());
  inputs_[1] = InputDevice::ToPlayerInput(rightDevice_->Read());
  controller_->Step(inputs_.data());
  const HDC dc = GetDrawContext();
  Draw(dc);
  ReleaseDrawContext(dc);
  return true;
}

std::optional<uint32_t> GameWindow::NextIdleDue() {
  return lastTick_ + frameInterval_;
}

void GameWindow::SetPause(bool paused) {
  paused_ = paused;
  SetIdleTarget(paused ? nullptr : this);
  char caption[256];
  std::snprintf(caption, sizeof(caption), "%s%s", kGameTitle, paused ? kPausedSuffix : "");
  SetCaption(caption);
  platform::CheckMenuItem(platform::GetMenu(Handle()), ID_GAME_PAUSE,
                          paused ? platform::MF_CHECKED : platform::MF_UNCHECKED);
}

void GameWindow::CheckSpeedItem(uint32_t id) {
  const platform::HMENU menu = platform::GetMenu(Handle());
  if (checkedSpeed_ != 0) {
    platform::CheckMenuItem(menu, checkedSpeed_, platform::MF_UNCHECKED);
  }
  platform::CheckMenuItem(menu, id, platform::MF_CHECKED);
  checkedSpeed_ = id;
}

void GameWindow::CheckPointsItem(uint32_t id) {
  const platform::HMENU menu = platform::GetMenu(Handle());
  if (checkedPoints_ != 0) {
    platform::CheckMenuItem(menu, checkedPoints_, platform::MF_UNCHECKED);
  }
  platform::CheckMenuItem(menu, id, platform::MF_CHECKED);
  checkedPoints_ = id;
  if (controller_ == nullptr) {
    return;
  }
  const int32_t points = id == ID_POINTS_5 ? 5 : id == ID_POINTS_10 ? 10 : 15;
  controller_->SetPointsToWin(points);
}

void GameWindow::LockPointsItems(bool lock) {
  const platform::HMENU menu = platform::GetMenu(Handle());
  for (const uint32_t id : {ID_POINTS_5, ID_POINTS_10, ID_POINTS_15}) {
    platform::EnableMenuItem(menu, id, lock ? platform::MF_GRAYED : platform::MF_ENABLED);
  }
}

void GameWindow::RestoreDefaultGeometry() {
  if (platform::IsZoomed(Handle())) {
    return;
  }
  const Rect geometry = ComputeDefaultGeometry();
  MoveTo(geometry.x, geometry.y, geometry.width, geometry.height, true);
}

}  // namespace pv
