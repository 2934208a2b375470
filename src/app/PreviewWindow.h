#pragma once
// The main window while the match is not built: the game's frame window with its menu, the
// sound device, the looping tune, the key-help dialog and a preview picture that moves every
// frame. Its caption says that it is a preview.
#include <cstdint>
#include <memory>
#include <optional>

#include "app/KeyHelpDialog.h"
#include "app/MessageLoop.h"
#include "app/PreviewScene.h"
#include "audio/MusicPlayer.h"
#include "audio/SoundDevice.h"
#include "audio/WaveSound.h"
#include "core/Rect.h"
#include "ui/FrameWindow.h"

namespace pv {

// The caption; the pause adds its suffix to it.
inline constexpr char kPreviewTitle[] =
    "Puffin Volley \xE2\x80\x94 preview: the match is not built yet";
inline constexpr char kPausedSuffix[] = " ( PAUSED! )";

class PreviewWindow final : public FrameWindow, public IdleSchedule {
 public:
  PreviewWindow();
  ~PreviewWindow();

  // Creates the window, opens the sound device, makes the picture and becomes the idle target;
  // the first frame starts the tune. False when the window or the picture cannot be made.
  bool Start();

  void OnClose() override;
  void OnSize(WPARAM sizeType, UINT width, UINT height) override;
  void OnKeyDown(WPARAM virtualKey, LPARAM keyData) override;
  bool OnCommand(UINT notifyCode, WPARAM command, LPARAM control) override;
  void Draw(HDC dc) override;
  // The frame tick: a new picture once the frame interval has passed since the last one began.
  bool OnIdle() override;
  std::optional<uint32_t> NextIdleDue() override;

  void SetPause(bool paused);
  bool IsPaused() const { return paused_; }
  uint32_t FrameInterval() const { return frameInterval_; }
  // The outer rectangle that gives a court-sized client area, its corner at the screen centre
  // less half the court.
  static Rect ComputeDefaultGeometry();

 private:
  void CheckSpeedItem(uint32_t id);
  void RestoreDefaultGeometry();
  void StartTune();

  std::unique_ptr<SoundDevice> soundDevice_;
  std::unique_ptr<PreviewScene> scene_;
  std::unique_ptr<MusicPlayer> music_;
  std::unique_ptr<WaveSound> menuMove_;
  std::unique_ptr<KeyHelpDialog> keyHelp_;
  uint32_t frameInterval_ = 40;
  uint32_t lastTick_ = 0;
  bool paused_ = false;
  bool tuneStarted_ = false;
  uint32_t checkedSpeed_ = 0;
};

}  // namespace pv
