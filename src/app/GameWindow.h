// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window and the owner of the game: the sound device, the two input devices, the game
// controller and the key-help dialog. Its idle call is the frame tick and its commands are the
// menu.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "app/GameCommands.h"
#include "app/KeyHelpDialog.h"
#include "app/KeysDialog.h"
#include "app/MessageLoop.h"
#include "app/OnlineGame.h"
#include "app/ReplayPlayback.h"
#include "app/TickLoop.h"
#include "audio/SoundDevice.h"
#include "core/PlayerInput.h"
#include "core/Rect.h"
#include "game/GameController.h"
#include "input/InputDevice.h"
#include "net/PortMapping.h"
#include "replay/ReplayRecorder.h"
#include "ui/FrameWindow.h"

namespace pv {

// The caption; the pause adds its suffix to it.
inline constexpr char kGameTitle[] = "Puffin Volley";
inline constexpr char kPausedSuffix[] = " ( PAUSED! )";
// Over the dimmed picture while paused, in the menu's language: the Chinese menu's own word
// for its pause item, 暂停.
inline constexpr char kPausedWords[] = "\xE6\x9A\x82\xE5\x81\x9C";
inline constexpr char kPausedWordsEnglish[] = "PAUSED";
// A replay being watched says so in the caption, and says when it is over. Plain ASCII: the
// X title of a program in the C locale takes nothing else.
inline constexpr char kReplaySuffix[] = " - replay";
inline constexpr char kReplayEndedSuffix[] = " - replay ended";

class GameWindow final : public FrameWindow, public IdleSchedule {
 public:
  // With `replay`, the window plays it instead of reading the players' keys; with
  // options.record, it records the game for FinishRecording; with options.host or
  // options.join, it plays one online game with another copy.
  explicit GameWindow(const ProgramOptions& options = {},
                      std::unique_ptr<ReplayPlayback> replay = nullptr);
  ~GameWindow();

  // True once the window exists, the game is ready and the window is shown; otherwise
  // StartFailure() says why.
  bool Start();
  const char* StartFailure() const { return startFailure_; }
  // The program's exit code after a failed start: 0 for the window system and the pictures,
  // 2 for an option that cannot be had (an online port).
  int StartExitCode() const { return startExitCode_; }
  // Writes the game recorded since start-up to options.record; true when it is written or
  // nothing was recorded, else false with one line in `error`.
  bool FinishRecording(std::string* error) const;
  // The game is over: the window's place and size go to the settings, as the player left them.
  void KeepWindowPlace();
  // The display went away: the other online player hears that this one left, and the game
  // recorded so far is written. The line to say, without the program's name.
  std::string SaveOnDisplayLost();

  LRESULT HandleMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnClose() override;
  void OnSize(WPARAM sizeType, UINT width, UINT height) override;
  void OnKeyDown(WPARAM virtualKey, LPARAM keyData) override;
  bool OnCommand(UINT notifyCode, WPARAM command, LPARAM control) override;
  void Draw(HDC dc) override;
  // The frame tick: one game step once the frame interval has passed since the last one began
  // (and, after a slow frame after a point, its wait).
  bool OnIdle() override;
  std::optional<uint32_t> NextIdleDue() override;
  HANDLE IdleWakeEvent() override;

  void SetPause(bool paused);
  // Music and effects: off, quiet or normal, the item checked and the mixer told.
  void SetMusicVolume(Volume volume);
  void SetEffectsVolume(Volume volume);
  void RestoreDefaultGeometry();
  // Desktop fullscreen (F11, --fullscreen) and back to the window as it was.
  void SetFullscreen(bool fullscreen);
  bool IsFullscreen() const;
  void InstallKeyLayouts();
  // The outer rectangle that gives a 432 x 304 client area, its corner at the screen centre
  // less half the court.
  static Rect ComputeDefaultGeometry();

  bool IsPaused() const { return paused_; }
  // The interval the game runs at (a replay's as recorded at this moment).
  uint32_t FrameInterval() const { return commands_->FrameInterval(); }
  // The time between two ticks: the frame interval, or a replay's at its chosen speed.
  uint32_t TickInterval() const;
  uint32_t TicksRun() const { return online_ != nullptr ? onlineTicks_ : loop_->Ticks(); }
  bool IsReplay() const { return playback_ != nullptr; }
  bool ReplayEnded() const { return replayEnded_; }
  const ReplayPlayback* Playback() const { return playback_.get(); }
  // The online game, or null when the game is played on this machine alone.
  const OnlineGame* Online() const { return online_.get(); }
  const net::PortMapping* Mapping() const { return portMapping_.get(); }
  const GameController& Controller() const { return *controller_; }
  const KeysDialog& KeysWindow() const { return *keysDialog_; }
  const std::array<PlayerInput, 2>& Inputs() const {
    return online_ != nullptr ? online_->Inputs() : loop_->Inputs();
  }
  // The input device of side 0 (left) or 1 (right).
  const InputDevice& Device(int32_t side) const { return side == 0 ? *leftDevice_ : *rightDevice_; }

 private:
  // Restart, points to win and speed, as the menu and a replay's commands run them; a restart
  // takes the pause away too.
  void RunGameCommand(uint32_t id);
  void TakePauseAway(uint32_t id);
  void ApplyReplayHeader();
  void GreyReplayItems();
  void RunReplayCommands();
  void EndReplay();
  void OnReplayKey(WPARAM virtualKey);
  // The settings the player changed in the game go to the settings file at once.
  void SaveSetting(const Settings& change);
  // Where the settings put the window, made to fit the screen there is.
  Rect StartGeometry() const;
  // Minimised, or the keyboard gone to another program: a match played on this machine waits
  // for its players, as Escape makes it; the title, the demonstration, a replay and an online
  // game go on.
  void PauseWhileAway();
  bool InLocalMatch() const;
  bool OpenOnline();
  bool OnlineIdle();
  void StartSynthesizer();
  // Draws at once: a tick's own picture, or the picture as it stands.
  void DrawNow(bool tick);
  void UpdateCaption();
  std::string OnlineCaption() const;
  // --lang en: the menu bar and the key help from their English resources.
  bool IsEnglish() const { return options_.language == "en"; }
  // The key help in the game's language; on a screen with touch controls, the one naming them.
  int32_t KeyHelpResource() const;

  ProgramOptions options_;
  std::unique_ptr<ReplayPlayback> playback_;
  std::unique_ptr<ReplayRecorder> recorder_;
  std::unique_ptr<OnlineGame> online_;
  std::unique_ptr<net::PortMapping> portMapping_;  // the host's request to its router
  std::string onlineStatus_;                       // the online game's status the caption shows
  std::unique_ptr<SoundDevice> soundDevice_;
  std::unique_ptr<GameController> controller_;
  std::unique_ptr<KeyHelpDialog> keyHelp_;
  std::unique_ptr<KeysDialog> keysDialog_;
  std::unique_ptr<InputDevice> leftDevice_;
  std::unique_ptr<InputDevice> rightDevice_;
  std::unique_ptr<GameCommands> commands_;  // made with the window, whose menu it checks
  std::unique_ptr<TickLoop> loop_;
  uint32_t onlineTicks_ = 0;  // the live ticks the online game ran
  bool paused_ = false;
  bool replayEnded_ = false;
  bool synthStarted_ = false;
  // True while the frame tick draws its own picture; any other Draw is a repaint.
  bool drawingTick_ = false;
  Volume music_ = Volume::Normal;
  Volume effects_ = Volume::Normal;
  const char* startFailure_ = nullptr;
  int startExitCode_ = 0;
  Rect openedAt_;           // the window's outer rectangle when it opened
  std::string startError_;  // a failure put in words of the moment
};

}  // namespace pv
