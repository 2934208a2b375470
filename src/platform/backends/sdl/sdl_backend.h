// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real backend of the window system: native windows, events, presentation, the clock,
// joysticks and the audio stream on SDL2. The only code of the game that includes SDL.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/backends/sdl/sdl_pads.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Cursor;
union SDL_Event;

namespace platform {

// Starts SDL's video and events. Returns null and a one-line reason in `error` when SDL cannot
// start (no display, a video driver that does not start); `error` may be null.
std::unique_ptr<Backend> CreateSdlBackend(std::string* error);

// Starting the pads takes a few milliseconds, which the game's first picture need not wait
// for: reads before any window has presented a picture find no pad, and the first read after
// it starts them (a pad plugged in before the start is found then). Does nothing when
// `backend` is not the SDL backend.
void StartSdlPadsAfterFirstPicture(Backend& backend);

// The name of the SDL renderer the windows of `backend` present with ("software", "opengl",
// ...), empty before the first window or when `backend` is not the SDL backend.
std::string SdlRendererName(Backend& backend);

class SdlBackend final : public Backend {
 public:
  // Call only after SDL's video subsystem has started (CreateSdlBackend).
  SdlBackend();
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  void GetScreenSize(int32_t* width, int32_t* height) override;

  NativeWindowId CreateNativeWindow(const NativeWindowParams& params) override;
  void DestroyNativeWindow(NativeWindowId window) override;
  void ShowNativeWindow(NativeWindowId window, NativeShow how) override;
  void SetNativeWindowTitle(NativeWindowId window, const std::string& utf8) override;
  void SetNativeWindowRect(NativeWindowId window, int32_t x, int32_t y, int32_t width,
                           int32_t height) override;
  void GetNativeWindowRect(NativeWindowId window, int32_t* x, int32_t* y, int32_t* width,
                           int32_t* height) override;
  bool IsNativeWindowMaximized(NativeWindowId window) override;
  void SetNativeWindowFullscreen(NativeWindowId window, bool fullscreen) override;
  bool IsNativeWindowMinimized(NativeWindowId window) override;
  void SetNativeWindowIcon(NativeWindowId window, const uint32_t* argb, int32_t width,
                           int32_t height) override;
  void FocusNativeWindow(NativeWindowId window) override;

  void PresentNativeWindow(NativeWindowId window, const WindowImage& image) override;

  void SetCursorShape(CursorShape shape) override;

  bool PollEvent(BackendEvent* event) override;
  void WaitForEvent(uint32_t timeoutMs) override;
  void WakeWaiter() override;

  uint32_t Milliseconds() override;
  void Sleep(uint32_t ms) override;

  bool GetJoystick(int32_t id, JoystickState* state) override;

  bool OpenAudio(const AudioFormat& wanted, AudioCallback callback, void* user,
                 AudioFormat* got) override;
  void CloseAudio() override;
  void PauseAudio(bool paused) override;

  // The renderer the windows present with; empty before the first window.
  const std::string& RendererName() const { return rendererName_; }
  void StartPadsAfterFirstPicture() { padsAfterFirstPicture_ = true; }

 private:
  enum class RendererChoice { Undecided, Software, Accelerated, Default };

  struct LayerTexture {
    SDL_Texture* texture = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    // What was uploaded last: a layer that differs in any of these shows another picture.
    const uint32_t* pixels = nullptr;
    uint64_t version = 0;
    int32_t dstX = 0;
    int32_t dstY = 0;
  };

  struct Window {
    SDL_Window* sdl = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::vector<LayerTexture> layers;
    // Fullscreen made by covering the screen, where no window manager answers the request,
    // and the rectangle to go back to.
    bool coversScreen = false;
    int32_t windowedX = 0, windowedY = 0, windowedWidth = 0, windowedHeight = 0;
  };

  Window* Find(NativeWindowId window);
  void ChooseRenderer(SDL_Window* window);
  SDL_Renderer* CreateRenderer(SDL_Window* window);
  void DestroyTextures(Window& window);
  bool Translate(const SDL_Event& in, BackendEvent* out);
  void OpenJoysticks();
  static void AudioTrampoline(void* self, uint8_t* stream, int len);
  bool OpenAudioDevice(AudioFormat* got);
  void CloseRestingAudio();

  std::map<NativeWindowId, Window> windows_;
  RendererChoice rendererChoice_ = RendererChoice::Undecided;
  std::string rendererName_;

  SDL_Cursor* cursors_[10] = {};
  int32_t currentCursor_ = -1;

  bool joysticksStarted_ = false;
  bool padsAfterFirstPicture_ = false;
  bool pictureShown_ = false;  // a window has presented its first picture
  PadSlot pads_[2];

  bool audioStarted_ = false;
  // The open device, under audioMutex_. The audio thread never reads it: what the callback
  // reads (audioCallback_, audioUser_, audioChannels_) is written only while no device is open.
  uint32_t audioDevice_ = 0;
  AudioFormat audioWanted_;
  AudioFormat audioGot_;
  // An open SDL device wakes every period, if only to play silence; once the mixer rests it,
  // the event thread closes it (it cannot close from the audio thread), and a resume opens it
  // again. The audio thread raises the flag and pushes `restEvent_` to wake the event wait.
  std::atomic<bool> audioRestPending_{false};
  // The device's opening and closing: a resume may come from the tune's own threads while the
  // event thread closes the resting device. Never taken by the audio thread.
  std::mutex audioMutex_;
  bool audioClosedToRest_ = false;
  uint32_t restEvent_ = 0;
  // Pushed from any thread to end the event wait; it carries nothing.
  uint32_t wakeEvent_ = 0;
  AudioCallback audioCallback_ = nullptr;
  void* audioUser_ = nullptr;
  int32_t audioChannels_ = 2;
};

}  // namespace platform
