// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/GameWindow.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "app/resource_ids.h"
#include "core/CourtConstants.h"
#include "core/FrameSpeeds.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/sound/volume.h"

namespace pv {

GameWindow::GameWindow(const ProgramOptions& options, std::unique_ptr<ReplayPlayback> replay)
    : options_(options),
      playback_(std::move(replay)),
      soundDevice_(std::make_unique<SoundDevice>()),
      controller_(std::make_unique<GameController>()),
      keyHelp_(std::make_unique<KeyHelpDialog>()),
      keysDialog_(std::make_unique<KeysDialog>()) {
  // The joiner plays the right side, with the first joystick of its own machine.
  const bool joining = !options_.join.empty();
  leftDevice_ = std::make_unique<InputDevice>(joining ? 1 : 0);
  rightDevice_ = std::make_unique<InputDevice>(joining ? 0 : 1);
  InstallKeyLayouts();
  loop_ = std::make_unique<TickLoop>(controller_.get(), platform::timeGetTime());
  loop_->SetPresent([this] { DrawNow(true); });
}

GameWindow::~GameWindow() {
  if (IdleTarget() == this) {
    SetIdleTarget(nullptr);
  }
  // Closing the window ends the online game for the other player too.
  if (online_ != nullptr) {
    online_->Quit();
    online_.reset();
  }
  portMapping_.reset();
  // The controller's tune and effects go before the device they play on. Each member is
  // cleared as it goes, so a message that arrives while the dialog is torn down finds it gone.
  controller_.reset();
  soundDevice_.reset();
  // The levels are the mixer's, for whatever plays after this window.
  platform::SetMusicLevel(platform::SoundLevel::Normal);
  platform::SetEffectsLevel(platform::SoundLevel::Normal);
  keyHelp_.reset();
  keysDialog_.reset();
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
    if (options_.ownKeys.has_value()) {
      // The players' own keys fill all eight layouts of a side.
      for (int32_t layout = 0; layout < KeyLayouts::kLayoutCount; ++layout) {
        devices[device]->SetLayout(layout, (*options_.ownKeys)[device][layout]);
      }
    } else {
      for (int32_t layout = 0; layout < 2; ++layout) {
        devices[device]->SetLayout(layout, KeyLayouts::GameLayout(device, layout));
      }
    }
  }
}

bool GameWindow::Start() {
  const int32_t menu = IsEnglish() ? IDR_MENU_ENGLISH : IDR_MENU1;
  RECT opened{};
  if (!Create(0, "Main", kGameTitle, platform::WS_OVERLAPPEDWINDOW, StartGeometry(), nullptr,
              nullptr, platform::MAKEINTRESOURCEA(IDI_GAME_ICON), platform::MAKEINTRESOURCEA(menu),
              nullptr, true)) {
    startFailure_ = "cannot create the main window";
    return false;
  }
  if (platform::GetWindowRect(Handle(), &opened)) {
    openedAt_ =
        Rect{opened.left, opened.top, opened.right - opened.left, opened.bottom - opened.top};
  }
  commands_ = std::make_unique<GameCommands>(controller_.get(), Handle());
  commands_->Run(ID_SPEED_MEDIUM);
  commands_->Run(ID_POINTS_15);
  commands_->Run(ID_COMPUTER_NORMAL);
  // The speed and points the player chose last time; a replay has its own, and an online game
  // plays the defaults on both sides.
  const Settings& kept = options_.settings;
  if (playback_ == nullptr && !options_.host && options_.join.empty()) {
    const uint32_t speed = SpeedCommandOf(kept.frameInterval.value_or(kMediumInterval));
    commands_->Run(speed != 0 ? speed : ID_SPEED_MEDIUM);
    const uint32_t points = GameCommands::PointsCommandOf(
        kept.pointsToWin.value_or(GameController::kDefaultPointsToWin));
    commands_->Run(points != 0 ? points : ID_POINTS_15);
    commands_->Run(GameCommands::LevelCommandOf(
        options_.computer.value_or(kept.computer.value_or(ComputerLevel::Normal))));
  }
  SetMusicVolume(kept.music.value_or(Volume::Normal));
  SetEffectsVolume(kept.effects.value_or(Volume::Normal));
  if (playback_ != nullptr) {
    ApplyReplayHeader();
  } else if (!options_.record.empty()) {
    recorder_ = std::make_unique<ReplayRecorder>(FrameInterval(), controller_->PointsToWin(),
                                                 controller_->ComputerLevelOf(0),
                                                 controller_->ComputerLevelOf(1));
    commands_->SetRecorder(recorder_.get());
    loop_->SetRecorder(recorder_.get());
  }
  // Without a sound device the game runs silent.
  soundDevice_->Open(Handle(), platform::DSSCL_NORMAL);
  // Online, both copies compare their pictures, so they draw the same ones whatever the
  // language of either menu.
  controller_->SetEnglishPictures(IsEnglish() && !options_.host && options_.join.empty());
  if (controller_->Init(Handle()) == 0) {
    startFailure_ = "a picture of the game is missing or damaged";
    return false;
  }
  if ((options_.host || !options_.join.empty()) && !OpenOnline()) {
    return false;
  }
  SetIdleTarget(this);
  platform::ShowWindow(Handle(), platform::SW_SHOW);
  SetPause(false);
  if (options_.fullscreen) {
    SetFullscreen(true);
  }
  if (playback_ != nullptr) {
    RunReplayCommands();
  }
  return true;
}

Rect GameWindow::StartGeometry() const {
  if (!options_.settings.window.has_value()) {
    return ComputeDefaultGeometry();
  }
  // A kept place is only a wish: the window is never larger than the screen it opens on (and
  // one cut down to it lies on it), and one kept on a screen that has since gone (or shrunk) is
  // centred on the one there is.
  const int32_t screenWidth = std::max(platform::GetSystemMetrics(platform::SM_CXSCREEN), 1);
  const int32_t screenHeight = std::max(platform::GetSystemMetrics(platform::SM_CYSCREEN), 1);
  Rect place = *options_.settings.window;
  if (place.width > screenWidth) {
    place.width = screenWidth;
    place.x = 0;
  }
  if (place.height > screenHeight) {
    place.height = screenHeight;
    place.y = 0;
  }
  const bool onScreen = place.x + place.width > 16 && place.y + place.height > 16 &&
                        place.x < screenWidth - 16 && place.y < screenHeight - 16;
  if (!onScreen) {
    place.x = (screenWidth - place.width) / 2;
    place.y = (screenHeight - place.height) / 2;
  }
  return place;
}

// Only what this copy changed goes into the file, over what the file holds by then: another
// copy's changes, and the player's own edits, stay.
void GameWindow::SaveSetting(const Settings& change) {
  MergeSettings(change, &options_.settings);
  if (options_.settingsPath.empty() || !options_.settingsWritable) {
    return;
  }
  std::string error;
  if (!pv::SaveSettings(options_.settingsPath, change, &error)) {
    // Said once; the game goes on with what it has.
    std::fprintf(stderr, "puffin-volley: %s\n", error.c_str());
    options_.settingsWritable = false;
  }
}

bool GameWindow::FinishRecording(std::string* error) const {
  return recorder_ == nullptr || recorder_->Finish(options_.record, error);
}

std::string GameWindow::SaveOnDisplayLost() {
  std::string line = "the display went away";
  if (online_ != nullptr) {
    online_->Quit();
    line += "; the other player was told";
  }
  if (recorder_ != nullptr) {
    std::string error;
    line += FinishRecording(&error) ? "; the replay is in " + options_.record : "; " + error;
  }
  return line;
}

void GameWindow::ApplyReplayHeader() {
  const ReplayHeader& header = playback_->Header();
  commands_->Use(header.frameInterval, header.pointsToWin);
  commands_->UseLevels(header.leftLevel, header.rightLevel);
  GreyReplayItems();
}

// The replay decides what the game does; the player only watches.
void GameWindow::GreyReplayItems() {
  commands_->KeepPointsLocked();
  const platform::HMENU menu = platform::GetMenu(Handle());
  for (const uint32_t id : {ID_GAME_RESTART, ID_SPEED_SLOW, ID_SPEED_MEDIUM, ID_SPEED_FAST,
                            ID_POINTS_5, ID_POINTS_10, ID_POINTS_15, ID_COMPUTER_BEGINNER,
                            ID_COMPUTER_EASY, ID_COMPUTER_NORMAL, ID_COMPUTER_HARD}) {
    platform::EnableMenuItem(menu, id, platform::MF_GRAYED);
  }
}

// The commands that ran before the next tick run now, right after the tick before it, as the
// menu ran them then: a new speed counts from the start of that tick.
void GameWindow::RunReplayCommands() {
  for (const uint32_t id : playback_->TakeDueCommands()) {
    RunGameCommand(id);
  }
  if (playback_->Ended()) {
    EndReplay();
  }
}

// The last picture stays and the ticks stop; commands after the last tick changed no picture
// and are left out.
void GameWindow::EndReplay() {
  replayEnded_ = true;
  paused_ = false;
  platform::SetWindowVeil(Handle(), nullptr);
  SetIdleTarget(nullptr);
  UpdateCaption();
}

// The game starts when the other copy answers, at the host's interval and points; nobody
// changes it or pauses it on one side alone.
bool GameWindow::OpenOnline() {
  const net::Settings settings{FrameInterval(), controller_->PointsToWin()};
  const uint32_t now = platform::timeGetTime();
  std::string error;
  std::unique_ptr<net::Session> session =
      options_.host ? net::Session::OpenHost(options_.hostPort, settings, now, &error)
                    : net::Session::OpenJoin(options_.join, options_.code, settings, now, &error);
  if (session == nullptr) {
    startError_ = error;
    startFailure_ = startError_.c_str();
    startExitCode_ = 2;
    return false;
  }
  if (options_.host && options_.askRouter) {
    portMapping_ = std::make_unique<net::PortMapping>(
        platform::net::CurrentNetwork(), session->LocalAddress().port, session->Code());
  }
  online_ = std::make_unique<OnlineGame>(std::move(session), controller_.get(),
                                         [this](bool tick) { DrawNow(tick); });
  online_->WakeOnArrival();  // else it looks at the network on a clock
  // A recording keeps the ticks both copies agree on, in order: an ordinary replay.
  if (recorder_ != nullptr) {
    online_->WatchConfirmed([this](uint32_t ticks, const GameSnapshot*) {
      uint32_t words[2];
      online_->GetSession().ConfirmedInputsAt(ticks - 1, words);
      recorder_->RecordTick(words[0], words[1]);
    });
  }
  GreyReplayItems();
  platform::EnableMenuItem(platform::GetMenu(Handle()), ID_GAME_PAUSE, platform::MF_GRAYED);
  UpdateCaption();
  return true;
}

bool GameWindow::OnlineIdle() {
  InputDevice& device = online_->LocalSide() == 0 ? *leftDevice_ : *rightDevice_;
  const bool ticked = online_->Frame(platform::timeGetTime(), device.ReadFlags());
  if (ticked) {
    ++onlineTicks_;
    StartSynthesizer();
  }
  if (portMapping_ != nullptr && online_->Ended()) {
    portMapping_.reset();  // the router forwards the port no longer than the game needs it
  }
  if (OnlineCaption() != onlineStatus_) {
    UpdateCaption();
  }
  return ticked;
}

// The synthesizer and its soundfont load once the first picture is up: nothing plays the tune
// before a match, so the first frame need not share the processor with them.
void GameWindow::StartSynthesizer() {
  if (!synthStarted_) {
    synthStarted_ = true;
    platform::PreloadMidiSynth();
  }
}

void GameWindow::DrawNow(bool tick) {
  const HDC dc = GetDrawContext();
  drawingTick_ = tick;
  Draw(dc);
  drawingTick_ = false;
  ReleaseDrawContext(dc);
}

void GameWindow::OnReplayKey(WPARAM virtualKey) {
  if (replayEnded_) {
    return;
  }
  if (virtualKey == platform::VK_ESCAPE || virtualKey == platform::VK_SPACE) {
    SetPause(!paused_);
  } else if (virtualKey == platform::VK_RIGHT) {
    if (playback_->Faster()) {
      UpdateCaption();
    }
  } else if (virtualKey == platform::VK_LEFT) {
    if (playback_->Slower()) {
      UpdateCaption();
    }
  }
}

LRESULT GameWindow::HandleMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == platform::WM_MATCH_ACTIVE && commands_ != nullptr) {
    commands_->LockPoints(wParam != 0);
  }
  // Our own key-help dialog taking the keyboard is no loss: only another program's is.
  if (message == platform::WM_ACTIVATEAPP && wParam == platform::FALSE) {
    PauseWhileAway();
  }
  return FrameWindow::HandleMessage(handle, message, wParam, lParam);
}

int32_t GameWindow::KeyHelpResource() const {
  if (platform::GetSystemMetrics(platform::SM_MAXIMUMTOUCHES) > 0) {
    return IsEnglish() ? IDD_KEY_HELP_TOUCH_ENGLISH : IDD_KEY_HELP_TOUCH;
  }
  return IsEnglish() ? IDD_KEY_HELP_ENGLISH : IDD_KEY_HELP;
}

void GameWindow::OnClose() {
  platform::PostQuitMessage(0);
}

void GameWindow::KeepWindowPlace() {
  // Fullscreen and maximised keep the window they came from.
  RECT outer;
  if (!IsFullscreen() && !platform::IsZoomed(Handle()) && !platform::IsIconic(Handle()) &&
      platform::GetWindowRect(Handle(), &outer)) {
    const Rect place{outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top};
    // A window never moved from where it opened by default is nothing to keep.
    const bool moved = options_.settings.window.has_value() || place != openedAt_;
    if (moved && options_.settings.window != place) {
      Settings change;
      change.window = place;
      SaveSetting(change);
    }
  }
}

// The main window keeps whatever size the player gives it; the picture is stretched over it.
void GameWindow::OnSize(WPARAM sizeType, UINT, UINT) {
  if (sizeType == platform::SIZE_MINIMIZED) {
    PauseWhileAway();
  }
}

// Coming back does not unpause: the players take up the match when they are ready.
void GameWindow::PauseWhileAway() {
  if (!paused_ && InLocalMatch()) {
    SetPause(true);
  }
}

bool GameWindow::InLocalMatch() const {
  if (controller_ == nullptr || playback_ != nullptr || online_ != nullptr ||
      controller_->State() != ControllerState::InMatch) {
    return false;
  }
  const Match& match = controller_->GetMatch();
  const bool demonstration =
      match.GetPlayer(0).IsComputer() != 0 && match.GetPlayer(1).IsComputer() != 0;
  return !demonstration;
}

void GameWindow::OnKeyDown(WPARAM virtualKey, LPARAM keyData) {
  if (virtualKey == platform::VK_F11) {
    // Held down, F11 switches once.
    if ((keyData & platform::kKeyPreviousBit) == 0) {
      SetFullscreen(!IsFullscreen());
      Settings change;
      change.fullscreen = IsFullscreen();
      SaveSetting(change);
    }
  } else if (playback_ != nullptr) {
    OnReplayKey(virtualKey);
  } else if (virtualKey == platform::VK_ESCAPE && online_ == nullptr) {
    SetPause(!paused_);
  }
}

bool GameWindow::OnCommand(UINT, WPARAM command, LPARAM) {
  if (controller_ == nullptr || keyHelp_ == nullptr || keysDialog_ == nullptr) {
    return false;
  }
  const uint32_t id = platform::LOWORD(command);
  switch (id) {
    case ID_GAME_EXIT:
      platform::PostQuitMessage(0);
      return true;
    case ID_HELP_KEYS:
      keyHelp_->SetKeys(options_.ownKeys.value_or(DefaultKeyAssignment()), IsEnglish());
      keyHelp_->SetComputerLevel(controller_->ComputerLevelOf(0));
      keyHelp_->Open(KeyHelpResource(), Handle(), true);
      return true;
    case ID_GAME_RESTART:
    case ID_SPEED_SLOW:
    case ID_SPEED_MEDIUM:
    case ID_SPEED_FAST:
    case ID_POINTS_5:
    case ID_POINTS_10:
    case ID_POINTS_15:
    case ID_COMPUTER_BEGINNER:
    case ID_COMPUTER_EASY:
    case ID_COMPUTER_NORMAL:
    case ID_COMPUTER_HARD:
      // While a replay plays, only its own commands change the game; online, nobody's.
      if (playback_ == nullptr && online_ == nullptr && commands_->Choose(id)) {
        TakePauseAway(id);
        if (id != ID_GAME_RESTART) {
          Settings change;
          if (id == ID_SPEED_SLOW || id == ID_SPEED_MEDIUM || id == ID_SPEED_FAST) {
            change.frameInterval = FrameInterval();
          } else if (id >= ID_COMPUTER_BEGINNER && id <= ID_COMPUTER_HARD) {
            change.computer = controller_->ComputerLevelOf(0);
          } else {
            change.pointsToWin = controller_->PointsToWin();
          }
          SaveSetting(change);
        }
      }
      return true;
    case ID_HELP_DEFAULT_SIZE:
      RestoreDefaultGeometry();
      return true;
    case ID_CONFIGURE_KEYS:
      keysDialog_->OpenWith(options_.ownKeys.value_or(DefaultKeyAssignment()), IsEnglish(),
                            Handle(), [this](const KeyAssignment& keys) {
                              options_.ownKeys = keys;
                              InstallKeyLayouts();
                              Settings change;
                              change.keys = keys;
                              SaveSetting(change);
                            });
      return true;
    case ID_MUSIC_OFF:
    case ID_MUSIC_QUIET:
    case ID_MUSIC_NORMAL: {
      // Sound is the listener's alone: it changes no game, so a replay and an online game
      // take it too, and a recording leaves it out.
      SetMusicVolume(static_cast<Volume>(id - ID_MUSIC_OFF));
      Settings change;
      change.music = music_;
      SaveSetting(change);
      return true;
    }
    case ID_EFFECTS_OFF:
    case ID_EFFECTS_QUIET:
    case ID_EFFECTS_NORMAL: {
      SetEffectsVolume(static_cast<Volume>(id - ID_EFFECTS_OFF));
      Settings change;
      change.effects = effects_;
      SaveSetting(change);
      return true;
    }
    case ID_GAME_PAUSE:
      if (online_ == nullptr) {
        SetPause(!paused_);
      }
      return true;
    default:
      return false;
  }
}

void GameWindow::RunGameCommand(uint32_t id) {
  commands_->Run(id);
  TakePauseAway(id);
}

// A restart takes the pause away: the title runs at once.
void GameWindow::TakePauseAway(uint32_t id) {
  if (id == ID_GAME_RESTART && paused_) {
    SetPause(false);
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
  const int32_t width = client.right - client.left;
  const int32_t height = client.bottom - client.top;
  // In fullscreen the picture keeps its shape: the largest whole multiple, centred.
  const Rect rect = IsFullscreen()
                        ? platform::FitWholeMultiple(width, height, kCourtWidth, kCourtHeight)
                        : Rect{0, 0, width, height};
  if (drawingTick_ || (playback_ == nullptr && online_ == nullptr)) {
    controller_->Present(dc, &rect);
    // A repaint between ticks moves the fades on too, which the title reads: a replay keeps it.
    if (!drawingTick_ && recorder_ != nullptr) {
      recorder_->RecordCommand(kReplayRepaint);
    }
  } else {
    // While a replay plays, the fades follow its recorded repaints, not this window's; online,
    // they move with the ticks alone, as on the other copy.
    controller_->Show(dc, &rect);
  }
}

void GameWindow::SetFullscreen(bool fullscreen) {
  platform::SetWindowFullscreen(Handle(), fullscreen ? platform::TRUE : platform::FALSE);
}

bool GameWindow::IsFullscreen() const {
  return platform::IsWindowFullscreen(Handle()) != platform::FALSE;
}

bool GameWindow::OnIdle() {
  if (controller_ == nullptr || leftDevice_ == nullptr || rightDevice_ == nullptr) {
    return false;
  }
  if (online_ != nullptr) {
    return OnlineIdle();
  }
  const uint32_t now = platform::timeGetTime();
  if (replayEnded_ || !loop_->Due(now, TickInterval())) {
    return false;
  }
  // The raw words as the devices read them, or as a replay kept them; either way through the
  // same press-only filter.
  std::array<uint32_t, 2> raw{};
  if (playback_ != nullptr) {
    if (!playback_->NextTick(&raw)) {
      EndReplay();
      return false;
    }
  } else {
    raw = {leftDevice_->ReadFlags(), rightDevice_->ReadFlags()};
  }
  loop_->Tick(now, raw);
  StartSynthesizer();
  if (playback_ != nullptr) {
    RunReplayCommands();
  }
  return true;
}

HANDLE GameWindow::IdleWakeEvent() {
  return online_ != nullptr ? online_->RestUntilArrival() : nullptr;
}

std::optional<uint32_t> GameWindow::NextIdleDue() {
  if (online_ != nullptr) {
    return online_->NextDue(platform::timeGetTime());
  }
  return loop_->DueAt(TickInterval());
}

uint32_t GameWindow::TickInterval() const {
  return playback_ != nullptr ? playback_->Interval(FrameInterval()) : FrameInterval();
}

void GameWindow::SetPause(bool paused) {
  if (replayEnded_) {
    return;
  }
  paused_ = paused;
  SetIdleTarget(paused ? nullptr : this);
  UpdateCaption();
  // Fullscreen has no caption: the picture itself says so, on the screen alone.
  platform::SetWindowVeil(Handle(), !paused       ? nullptr
                                    : IsEnglish() ? kPausedWordsEnglish
                                                  : kPausedWords);
  platform::CheckMenuItem(platform::GetMenu(Handle()), ID_GAME_PAUSE,
                          paused ? platform::MF_CHECKED : platform::MF_UNCHECKED);
}

// While the host waits, what its router said: the address to pass on, or what to open.
std::string GameWindow::OnlineCaption() const {
  if (portMapping_ == nullptr || online_->GetSession().State() != net::SessionState::Waiting) {
    return online_->Status();
  }
  return online_->Status() + "; " + portMapping_->Line();
}

void GameWindow::UpdateCaption() {
  std::string caption = kGameTitle;
  if (replayEnded_) {
    caption += kReplayEndedSuffix;
  } else if (playback_ != nullptr) {
    caption += kReplaySuffix + playback_->SpeedLabel();
  }
  if (online_ != nullptr) {
    onlineStatus_ = OnlineCaption();
    caption += onlineStatus_;
  }
  if (paused_) {
    caption += kPausedSuffix;
  }
  SetCaption(caption.c_str());
}

void GameWindow::SetMusicVolume(Volume volume) {
  const platform::HMENU menu = platform::GetMenu(Handle());
  for (int32_t level = 0; level < 3; ++level) {
    platform::CheckMenuItem(
        menu, ID_MUSIC_OFF + static_cast<uint32_t>(level),
        level == static_cast<int32_t>(volume) ? platform::MF_CHECKED : platform::MF_UNCHECKED);
  }
  music_ = volume;
  platform::SetMusicLevel(static_cast<platform::SoundLevel>(volume));
}

void GameWindow::SetEffectsVolume(Volume volume) {
  const platform::HMENU menu = platform::GetMenu(Handle());
  for (int32_t level = 0; level < 3; ++level) {
    platform::CheckMenuItem(
        menu, ID_EFFECTS_OFF + static_cast<uint32_t>(level),
        level == static_cast<int32_t>(volume) ? platform::MF_CHECKED : platform::MF_UNCHECKED);
  }
  effects_ = volume;
  platform::SetEffectsLevel(static_cast<platform::SoundLevel>(volume));
}

void GameWindow::RestoreDefaultGeometry() {
  if (platform::IsZoomed(Handle())) {
    return;
  }
  const Rect geometry = ComputeDefaultGeometry();
  MoveTo(geometry.x, geometry.y, geometry.width, geometry.height, true);
}

}  // namespace pv
