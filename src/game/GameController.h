// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one object between the window and the game: it owns the two surfaces, the tune, the match
// and the title, and on every frame tick runs either the title or a match.
#include <cstdint>
#include <memory>
#include <type_traits>

#include "audio/EffectLog.h"
#include "audio/MusicPlayer.h"
#include "core/ComputerLevel.h"
#include "core/PlayerInput.h"
#include "core/Rect.h"
#include "game/Match.h"
#include "gfx/Surface.h"
#include "platform/wintypes.h"
#include "scene/TitleScene.h"

namespace pv {

enum class ControllerState : int32_t { InTitle = 0, InMatch = 1 };

struct GameSnapshot;

class GameController {
 public:
  static constexpr int32_t kDefaultPointsToWin = 15;

  // What a tick or a menu command can change in the controller itself, copied whole.
  struct TickState {
    ControllerState state = ControllerState::InTitle;
    int32_t pointsToWin = kDefaultPointsToWin;
    // The level each side's computer plays at, when the computer plays it.
    ComputerLevel leftLevel = ComputerLevel::Normal;
    ComputerLevel rightLevel = ComputerLevel::Normal;
  };

  GameController();
  ~GameController();
  GameController(const GameController&) = delete;
  GameController& operator=(const GameController&) = delete;

  // 1 once the surfaces, the match and the title are ready; 0 when any of them fails.
  int32_t Init(platform::HWND window);
  // The title's pictures with words in English (--lang en), read by Init.
  void SetEnglishPictures(bool english);
  // Back to the title: the tune stops and the picture fades in. 0 when the title cannot reset.
  int32_t Restart();
  // One frame tick; inputs[0] is the left player's. The computer player may rewrite a record.
  int32_t Step(PlayerInput* inputs);
  // How long after the last Step began the next may run, at the least: 200 ms for each of the
  // slow frames after a point, 0 otherwise. Whoever runs the ticks keeps the wait.
  uint32_t WaitMs() const { return waitMs_; }
  // Stretches the front surface over `rect` of `dc`; 0 without a rectangle.
  int32_t Present(platform::HDC dc, const Rect* rect);
  // Shows the picture again without moving the fades on; 0 without a rectangle. A replay's
  // window repaints with it, since the fades then follow the recorded repaints.
  int32_t Show(platform::HDC dc, const Rect* rect);
  // Read when the next match starts; 0 and no change for a negative value.
  int32_t SetPointsToWin(int32_t points);
  // Read when the next match starts, like the points: the level the computer plays at on
  // either side, or on side 0 (left) or 1 (right) alone. The demonstration is always Normal.
  void SetComputerLevel(ComputerLevel level);
  void SetComputerLevel(int32_t side, ComputerLevel level);
  ComputerLevel ComputerLevelOf(int32_t side) const {
    return side == 0 ? state_.leftLevel : state_.rightLevel;
  }
  // What the title tick does once the title has returned mode code `mode` (1, 2, 5, 6 or 8):
  // the sides the computer plays, the match start, the tune, the fade-in and the notice. The
  // game gets here only through the title; the headless runner starts a chosen match with it.
  void StartMatchForMode(int32_t mode);
  // A match of the computer against itself at the two sides' levels, played to the end: the
  // title never starts one, the runner and the tournament do.
  void StartComputerMatch();

  // What a present does to the colours, without showing the picture: a tick run again after a
  // rollback is never shown, yet its fades must go on.
  void AdvanceFades();
  // Quiet: ticks run again after a rollback ask for no wait after a point and play no effect,
  // and leave the tune and the window's notices alone. Turn it on before restoring a snapshot:
  // turning it off again brings the tune and the notices in line with the match that began
  // or ended meanwhile.
  void SetQuiet(bool quiet);
  bool Quiet() const { return quiet_; }
  // With a log every effect, the tune's start and stop and the window's notices of a match
  // are kept there instead of happening, quiet or not; PlayEffects makes them happen later.
  // Null (the default) plays them at once.
  void SetEffectLog(EffectLog* log);
  void PlayEffects(const EffectLog& log);
  // Everything a tick can change, into a snapshot that keeps its pixel buffers for the next
  // capture; and back. Restore returns 0, changing nothing, for a snapshot of other surfaces.
  void Capture(GameSnapshot* snapshot) const;
  int32_t Restore(const GameSnapshot& snapshot);

  ControllerState State() const { return state_.state; }
  int32_t PointsToWin() const { return state_.pointsToWin; }
  const Surface& Front() const { return *front_; }
  const Surface& Background() const { return *background_; }
  const Match& GetMatch() const { return *match_; }
  const TitleScene& GetTitle() const { return *title_; }

 private:
  void TitleTick(PlayerInput* inputs);
  void MatchTick(PlayerInput* inputs);
  // What every match start does after the match itself has started.
  void EnterMatch();
  void StartFadeIn(int32_t step);
  void StartTune();
  void StopTune();
  void PlayTune();
  void NotifyMatchActive(platform::WPARAM active);

  platform::HWND window_ = nullptr;
  // Created in this order and destroyed in the same order (see the destructor).
  std::unique_ptr<Surface> front_;
  std::unique_ptr<Surface> background_;
  std::unique_ptr<MusicPlayer> music_;
  std::unique_ptr<Match> match_;
  std::unique_ptr<TitleScene> title_;
  TickState state_;
  bool quiet_ = false;
  uint32_t waitMs_ = 0;  // what the last step asked of the next
  // Counts the court's composings onto the background (one at every match start), so that
  // snapshots can tell whether they hold its pixels already; never given back by Restore.
  uint64_t backgroundGeneration_ = 1;
  uint64_t lastBackgroundGeneration_ = 1;
  EffectLog* effects_ = nullptr;
  ControllerState heardState_ = ControllerState::InTitle;  // when the quiet ticks began
};

static_assert(std::is_trivially_copyable_v<GameController::TickState>);

}  // namespace pv
