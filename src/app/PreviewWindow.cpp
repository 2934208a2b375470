/*
 * Runs a window that animates a picture without a match. Start() builds the window, sound and
 * scene, then registers the window as the idle target. From then on OnIdle() steps the scene and
 * draws it whenever frameInterval_ has passed since lastTick_, and NextIdleDue() reports when that
 * will next be so. Pausing takes the window off as idle target, while Draw() can still show the
 * last picture. Menu commands change the interval, the pause or the window's size.
 */
#include "app/PreviewWindow.h"

#include <cstdio>

#include "app/resource_ids.h"
#include "core/CourtConstants.h"
#include "platform/platform.h"

namespace pv {

PreviewWindow::PreviewWindow()
    : soundDevice_(std::make_unique<SoundDevice>()),
      scene_(std::make_unique<PreviewScene>()),
      music_(std::make_unique<MusicPlayer>()),
      menuMove_(std::make_unique<WaveSound>()),
      keyHelp_(std::make_unique<KeyHelpDialog>()),
      lastTick_(platform::timeGetTime()) {}

PreviewWindow::~PreviewWindow() {
  // Withdrawn only if it is still this window, so another target stays registered; left in place,
  // the pointer would outlive the object.
  if (IdleTarget() == this) {
    SetIdleTarget(nullptr);
  }
  music_->Stop();
  music_.reset();
  // Every effect goes before the device it plays on.
  menuMove_.reset();
  soundDevice_.reset();
  keyHelp_.reset();
  scene_.reset();
}

Rect PreviewWindow::ComputeDefaultGeometry() {
  using platform::GetSystemMetrics;
  // On a 1920 x 1080 screen the 432 x 304 court gives the corner 744, 388. Borders, caption and
  // menu enlarge the size but do not shift the corner.
  return Rect{GetSystemMetrics(platform::SM_CXSCREEN) / 2 - kCourtWidth / 2,
              GetSystemMetrics(platform::SM_CYSCREEN) / 2 - kCourtHeight / 2,
              kCourtWidth + 2 * GetSystemMetrics(platform::SM_CXFRAME),
              kCourtHeight + 2 * GetSystemMetrics(platform::SM_CYFRAME) +
                  GetSystemMetrics(platform::SM_CYCAPTION) + GetSystemMetrics(platform::SM_CYMENU)};
}

bool PreviewWindow::Start() {
  if (!Create(0, "Main", kPreviewTitle, platform::WS_OVERLAPPEDWINDOW, ComputeDefaultGeometry(),
              nullptr, nullptr, platform::MAKEINTRESOURCEA(IDI_GAME_ICON),
              platform::MAKEINTRESOURCEA(IDR_MENU1), nullptr, true)) {
    return false;
  }
  // The preview's pictures move at the medium speed's 40 ms.
  CheckSpeedItem(ID_SPEED_MEDIUM);
  // Without a sound device the program runs silent.
  soundDevice_->Open(Handle(), platform::DSSCL_NORMAL);
  // The context is borrowed for Init() alone and given back before the result is looked at, so the
  // failing path returns it too.
  const HDC dc = GetDrawContext();
  const bool pictures = scene_->Init(dc);
  ReleaseDrawContext(dc);
  if (!pictures) {
    return false;
  }
  menuMove_->LoadFromResourceId(WAVE_MENU_MOVE);
  // Read again because loading took time; the first frame is due one full interval from here.
  lastTick_ = platform::timeGetTime();
  SetIdleTarget(this);
  platform::ShowWindow(Handle(), platform::SW_SHOW);
  // Brings the caption, the menu's check mark and the idle target in line with paused_.
  SetPause(false);
  return true;
}

void PreviewWindow::OnClose() {
  platform::PostQuitMessage(0);
}

// The main window keeps whatever size the player gives it; the picture is stretched over it.
void PreviewWindow::OnSize(WPARAM, UINT, UINT) {}

void PreviewWindow::OnKeyDown(WPARAM virtualKey, LPARAM) {
  if (virtualKey == platform::VK_ESCAPE) {
    SetPause(!paused_);
  }
}

// A known command breaks out to the menu sound and returns true; an unknown one returns false
// without a sound. A new speed counts from the last frame: 30 ms after it, a change to 50 leaves
// 20 ms to wait.
bool PreviewWindow::OnCommand(UINT, WPARAM command, LPARAM) {
  const uint32_t id = platform::LOWORD(command);
  switch (id) {
    case ID_GAME_EXIT:
      platform::PostQuitMessage(0);
      break;
    case ID_HELP_KEYS:
      keyHelp_->Open(IDD_KEY_HELP, Handle(), true);
      break;
    case ID_GAME_PAUSE:
      SetPause(!paused_);
      break;
    case ID_SPEED_SLOW:
      frameInterval_ = 50;
      CheckSpeedItem(id);
      break;
    case ID_SPEED_MEDIUM:
      frameInterval_ = 40;
      CheckSpeedItem(id);
      break;
    case ID_SPEED_FAST:
      frameInterval_ = 33;
      CheckSpeedItem(id);
      break;
    case ID_HELP_DEFAULT_SIZE:
      RestoreDefaultGeometry();
      break;
    case ID_GAME_RESTART:
    case ID_POINTS_5:
    case ID_POINTS_10:
    case ID_POINTS_15:
      // These act on the match, which this preview does not have.
      break;
    default:
      return false;
  }
  menuMove_->Play(0);
  return true;
}

void PreviewWindow::Draw(HDC dc) {
  RECT client;
  if (!GetClientArea(&client)) {
    return;
  }
  const Rect rect{0, 0, client.right - client.left, client.bottom - client.top};
  // With an empty client area Present() is not called, so the fade does not move on either.
  if (rect.width > 0 && rect.height > 0) {
    scene_->Present(dc, rect);
  }
}

bool PreviewWindow::OnIdle() {
  const uint32_t now = platform::timeGetTime();
  // Unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFFF0 to 0x10
  // is 32 ms.
  if (now - lastTick_ < frameInterval_) {
    return false;
  }
  // Taken from the clock rather than advanced by the interval, so a long stall costs one late
  // frame and no burst to catch up.
  lastTick_ = platform::timeGetTime();
  scene_->Step();
  const HDC dc = GetDrawContext();
  Draw(dc);
  ReleaseDrawContext(dc);
  if (!tuneStarted_) {
    // Set before the attempt, so a failed load is not tried again on each frame.
    tuneStarted_ = true;
    StartTune();
  }
  return true;
}

void PreviewWindow::StartTune() {
  // As a match start does: a "bgm" file in the current directory replaces the built-in tune.
  // Starting it waits for the soundfont, so it comes after the first pictures, not before.
  if (music_->Load("bgm")) {
    music_->Play();
  }
}

std::optional<uint32_t> PreviewWindow::NextIdleDue() {
  return lastTick_ + frameInterval_;
}

void PreviewWindow::SetPause(bool paused) {
  paused_ = paused;
  // lastTick_ stays as it was, so after a pause longer than the interval the next OnIdle() draws
  // at once.
  SetIdleTarget(paused ? nullptr : this);
  char caption[256];
  std::snprintf(caption, sizeof(caption), "%s%s", kPreviewTitle, paused ? kPausedSuffix : "");
  SetCaption(caption);
  platform::CheckMenuItem(platform::GetMenu(Handle()), ID_GAME_PAUSE,
                          paused ? platform::MF_CHECKED : platform::MF_UNCHECKED);
}

void PreviewWindow::CheckSpeedItem(uint32_t id) {
  const platform::HMENU menu = platform::GetMenu(Handle());
  // 0 means no speed is checked yet. Unchecking comes first, so choosing the current speed again
  // leaves it checked.
  if (checkedSpeed_ != 0) {
    platform::CheckMenuItem(menu, checkedSpeed_, platform::MF_UNCHECKED);
  }
  platform::CheckMenuItem(menu, id, platform::MF_CHECKED);
  checkedSpeed_ = id;
}

void PreviewWindow::RestoreDefaultGeometry() {
  // A maximised window keeps its size.
  if (platform::IsZoomed(Handle())) {
    return;
  }
  const Rect geometry = ComputeDefaultGeometry();
  MoveTo(geometry.x, geometry.y, geometry.width, geometry.height, true);
}

}  // namespace pv
