#pragma once
// What the player sees while no match runs: the intro picture fading in and out, then the title
// screen with its scrolling tiles, burst, logo, the two-item mode menu and the credits line.
#include <array>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "audio/EffectLog.h"
#include "audio/WaveSound.h"
#include "core/PlayerInput.h"
#include "gfx/Bitmap.h"
#include "gfx/SpriteFrame.h"
#include "gfx/Surface.h"

namespace pv {

// What TitleScene::Step returns once a mode is picked; 0 while the title goes on.
inline constexpr int32_t TITLE_LEFT_CONFIRMED = 1;   // the left side's button confirmed
inline constexpr int32_t TITLE_RIGHT_CONFIRMED = 2;  // the right side's button confirmed
inline constexpr int32_t TITLE_TWO_PLAYERS = 4;      // added to one of the two above
inline constexpr int32_t TITLE_DEMO = 8;             // always alone: computer against computer

// Where the title screen's animation stands; meaningful in the title phase only.
enum class TitleState : int32_t {
  BurstGrow = 0,
  LogoSlide = 1,
  LogoSqueeze = 2,
  LogoStretch = 3,
  Menu = 4,
  Chosen = 5,
};

class TitleScene {
 public:
  static constexpr int32_t kIntroPhase = 0;
  static constexpr int32_t kTitlePhase = 1;

  TitleScene();
  ~TitleScene();
  TitleScene(const TitleScene&) = delete;
  TitleScene& operator=(const TitleScene&) = delete;

  // 0 when a surface is missing or a picture cannot be loaded or is smaller than the pieces cut
  // from it; the scene then stays inert. The sounds may fail: the title then runs silent.
  int32_t Init(Surface* front, Surface* background);
  // The English game's pictures with words (the versus burst and the mode names) instead of
  // the Chinese ones, from the next Init on.
  void SetEnglishPictures(bool english) { englishPictures_ = english; }
  // Starts again from the intro picture; the scroll position of the tiles carries over.
  // 1, or 0 (and nothing done) before a successful Init.
  int32_t Reset();
  // One frame; inputs[0] is the left side, inputs[1] the right. 0 while the title goes on,
  // otherwise the mode: 1, 2, 5, 6 or 8.
  int32_t Step(const PlayerInput* inputs);

  int32_t Phase() const { return state_.phase; }
  TitleState State() const { return state_.state; }
  int32_t IntroCounter() const { return state_.introCounter; }
  int32_t IdleCounter() const { return state_.idleCounter; }
  int32_t Cursor() const { return state_.cursor; }
  int32_t HighlightSize() const { return state_.highlightSize; }
  int32_t LogoCounter() const { return state_.logoCounter; }
  int32_t BurstCounter() const { return state_.burstCounter; }
  int32_t ScrollOffset() const { return state_.scrollOffset; }

  // Where the intro and the title stand, copied whole for a snapshot of the game.
  struct TickState {
    int32_t phase = kIntroPhase;
    TitleState state = TitleState::BurstGrow;
    int32_t burstCounter = 0;
    int32_t logoCounter = 0;
    int32_t scrollOffset = 0;
    int32_t introCounter = 0;
    int32_t cursor = 0;
    int32_t highlightSize = 2;
    int32_t flags = 0;
    int32_t idleCounter = 0;
  };
  void Capture(TickState* state) const { *state = state_; }
  void Restore(const TickState& state) { state_ = state; }
  // Quiet: the menu's effects are not played, for ticks the game runs again after a rollback.
  void SetQuiet(bool quiet) { effects_.SetQuiet(quiet); }
  // With a log the effects are kept there instead, quiet or not (see EffectLog).
  void SetEffectLog(EffectLog* log) { effects_.SetLog(log); }

 private:
  void IntroStep(const PlayerInput* inputs);
  void EndIntro();
  int32_t TitleStep(const PlayerInput* inputs);
  void Confirm(const PlayerInput* inputs);
  void DrawTiles();
  void DrawLogo();
  void DrawBurst();
  void RunMenu(const PlayerInput* inputs);
  void StartFadeBoth(int32_t startLevel, int32_t step);
  void Play(WaveSound& sound) const;
  bool Inited() const { return front_ != nullptr; }

  bool englishPictures_ = false;
  Surface* front_ = nullptr;
  Surface* background_ = nullptr;  // kept, not drawn into
  std::unique_ptr<Bitmap> logo_;
  std::unique_ptr<Bitmap> caption_;
  std::unique_ptr<Bitmap> burst_;
  std::unique_ptr<Bitmap> menu_;
  std::unique_ptr<Bitmap> tile_;
  std::unique_ptr<Bitmap> intro_;
  std::unique_ptr<Bitmap> credits_;
  std::unique_ptr<SpriteFrame> logoFrame_;
  std::unique_ptr<SpriteFrame> captionFrame_;
  std::unique_ptr<SpriteFrame> burstFrame_;
  std::unique_ptr<SpriteFrame> creditsFrame_;
  std::array<std::unique_ptr<SpriteFrame>, 2> itemFrames_;
  std::unique_ptr<WaveSound> confirmSound_;
  std::unique_ptr<WaveSound> cursorSound_;
  TickState state_;
  EffectOutput effects_;
};

static_assert(std::is_trivially_copyable_v<TitleScene::TickState>);

}  // namespace pv
