// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The headless backend: native windows, events, the clock, joysticks and the audio output all in
// memory, for tests and tools. Input is scripted, the clock is virtual (sleeping and waiting
// advance it), every presented window image is captured as RGB, and the effects and MIDI
// messages the sound services play are recorded with their times.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/backends/headless/fake_network.h"
#include "platform/wintypes.h"

namespace platform::headless {

// One native window as the headless desktop knows it.
struct WindowRecord {
  NativeWindowParams params;
  int32_t x = 0, y = 0, width = 0, height = 0;  // content rectangle on the screen
  bool visible = false;
  bool minimized = false;
  bool maximized = false;
  bool fullscreen = false;
  int32_t windowedX = 0, windowedY = 0, windowedWidth = 0, windowedHeight = 0;  // to go back to
  std::string title;
  std::vector<uint32_t> icon;  // ARGB, empty when none was given
  int32_t iconWidth = 0, iconHeight = 0;
  std::vector<uint32_t> image;  // the last presented window image, 0x00RRGGBB, rows top-down
  int32_t imageWidth = 0, imageHeight = 0;
  int32_t presentCount = 0;
  bool destroyed = false;
};

// One effect the sound device started, as the headless backend records it.
struct EffectPlay {
  uint64_t sound = 0;  // SoundDataHash of the buffer's bytes when it started
  int32_t pan = 0;
  int32_t volume = 0;
  uint32_t frequency = 0;  // the rate in use, in Hz
  uint32_t position = 0;   // the byte position playing starts from
  bool looping = false;
  uint64_t audioFrame = 0;  // frames the device had mixed when it started
  uint32_t time = 0;        // timeGetTime() when it started
};

// How a sound is named in the record: FNV-1a of its sample bytes.
uint64_t SoundDataHash(const void* data, uint32_t bytes);

// One MIDI message as the recorder received it.
struct MidiLogEntry {
  uint64_t frame = 0;  // output frames the MIDI output had rendered when the message went out
  std::vector<uint8_t> bytes;
};

class MidiLog;

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(int32_t screenWidth = 1280, int32_t screenHeight = 720);
  ~HeadlessBackend() override;
  HeadlessBackend(const HeadlessBackend&) = delete;
  HeadlessBackend& operator=(const HeadlessBackend&) = delete;

  // ---- Scripted input (events queue up in order; the window system takes them when it looks)
  // Keys go to the window that has the keyboard focus. Pressing a key that is already down
  // sends an automatic repeat.
  void PressKey(uint8_t vk, uint16_t scanCode = 0, bool extended = false);
  void ReleaseKey(uint8_t vk, uint16_t scanCode = 0, bool extended = false);
  // Press and release.
  void TypeKey(uint8_t vk, uint16_t scanCode = 0, bool extended = false);
  // Mouse positions are window-content coordinates (our menu bar starts at y 0).
  void MoveMouse(NativeWindowId window, int32_t x, int32_t y);
  void MouseDown(NativeWindowId window, int32_t x, int32_t y, int32_t button = 1);
  void MouseUp(NativeWindowId window, int32_t x, int32_t y, int32_t button = 1);
  void Click(NativeWindowId window, int32_t x, int32_t y, int32_t button = 1);
  void PressCloseBox(NativeWindowId window);
  // The user resizes, minimises or restores the window.
  void ResizeByUser(NativeWindowId window, int32_t width, int32_t height);
  void MinimizeByUser(NativeWindowId window);
  void RestoreByUser(NativeWindowId window);
  void Expose(NativeWindowId window);
  // Another program takes the keyboard focus / the user clicks back into a window.
  void LoseFocus();
  void GiveFocus(NativeWindowId window);
  void RequestQuit();  // as SIGINT/SIGTERM would

  void ConnectJoystick(int32_t id, int32_t buttonCount = 4, int32_t axisCount = 2);
  void DisconnectJoystick(int32_t id);
  void SetJoystickPosition(int32_t id, uint32_t x, uint32_t y);  // 0..65535
  void SetJoystickButtons(int32_t id, uint32_t buttons);         // bit n = button n + 1
  // A screen with `points` touch points and the backend's touch controls on it (0: none).
  void SetTouchPoints(int32_t points) { touchPoints_ = points; }

  // ---- The virtual clock
  // Moves the clock on; the audio callback renders the frames of the elapsed time.
  void Advance(uint32_t ms);
  void SetClock(uint32_t ms);  // sets the reading without rendering audio (wrap tests)
  // Called when the window system waits for ever with no event queued: it may script more
  // input. When it queues nothing (or none is set), a Quit event is queued so that a run whose
  // script has ended finishes instead of waiting for ever.
  void SetWaitHook(std::function<void()> hook);

  // ---- What the program did
  const WindowRecord* Window(NativeWindowId window) const;
  std::vector<NativeWindowId> Windows() const;  // existing windows, in creation order
  NativeWindowId FocusedWindow() const { return focused_; }
  CursorShape Cursor() const { return cursor_; }
  // A pixel of the last presented image of the window, 0x00RRGGBB; 0xFF000000 when outside.
  uint32_t PixelAt(NativeWindowId window, int32_t x, int32_t y) const;
  size_t PendingEvents() const;
  // Called after every present with the window and its new image, for tools that keep each
  // frame (a trace, a hash, a PNG).
  void SetPresentHook(std::function<void(NativeWindowId, const WindowRecord&)> hook) {
    presentHook_ = std::move(hook);
  }

  // ---- Audio
  bool AudioIsOpen() const { return audioOpen_; }
  // Paused by the mixer: the clock runs on and silence is recorded, without a callback.
  bool AudioPaused() const { return audioPaused_; }
  uint64_t AudioCallbacks() const { return audioCallbacks_; }
  const AudioFormat& AudioFormatInUse() const { return audioFormat_; }
  // Renders `frames` frames now (in chunks of at most format.frames), without moving the clock.
  std::vector<float> PullAudio(int32_t frames);
  // Keeps everything the clock's advances render, for tests that listen to it.
  void RecordAudio(bool on) { recordAudio_ = on; }
  const std::vector<float>& RecordedAudio() const { return recorded_; }
  void ClearRecordedAudio() { recorded_.clear(); }

  // ---- What the sound services played
  // Every effect started since the backend was made (or last cleared), oldest first; only the
  // latest 65536 are kept.
  std::vector<EffectPlay> EffectPlays() const;
  void ClearEffectPlays();
  // On: the MIDI outputs opened from now on send their messages to an in-memory log instead of
  // the synthesizer, each stamped with the output frame it fell on, and need no soundfont. Off:
  // the synthesizer plays them again. A stream already open keeps where it sends.
  void RecordMidi(bool on) { recordMidi_ = on; }
  // The messages logged since the last call, oldest first.
  std::vector<MidiLogEntry> TakeMidiLog();

  // ---- The network
  // Online play runs on the in-memory network on the virtual clock, unless the system's real
  // UDP is chosen (a runner that plays another copy over loopback or a real link).
  FakeNetwork& FakeNet() { return *fakeNetwork_; }
  void UseSystemNetwork(bool on) { systemNetwork_ = on; }

  // ---- Backend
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
  uint32_t Milliseconds() override;
  void Sleep(uint32_t ms) override;
  bool GetJoystick(int32_t id, JoystickState* state) override;
  int32_t TouchPoints() override { return touchPoints_; }
  bool OpenAudio(const AudioFormat& wanted, AudioCallback callback, void* user,
                 AudioFormat* got) override;
  void CloseAudio() override;
  void PauseAudio(bool paused) override { audioPaused_ = paused; }
  void EffectStarted(const EffectStart& start) override;
  MidiSink* MidiRecorder() override;
  net::Network& Network() override;

 private:
  WindowRecord* Find(NativeWindowId window);
  void Push(BackendEvent event);
  BackendEvent MouseEvent(BackendEventType type, NativeWindowId window, int32_t x, int32_t y,
                          int32_t button) const;
  void KeyEvent(BackendEventType type, uint8_t vk, uint16_t scanCode, bool extended);
  void Render(int32_t frames, bool record, std::vector<float>* into);
  void SetFocus(NativeWindowId window);

  int32_t screenWidth_;
  int32_t screenHeight_;
  std::map<NativeWindowId, WindowRecord> windows_;
  NativeWindowId nextWindow_ = 1;
  NativeWindowId focused_ = 0;
  CursorShape cursor_ = CursorShape::Arrow;
  mutable std::mutex eventsMutex_;
  std::deque<BackendEvent> events_;
  std::function<void()> waitHook_;
  std::function<void(NativeWindowId, const WindowRecord&)> presentHook_;
  uint8_t keysDown_[256] = {};
  uint32_t mouseButtons_ = 0;
  std::atomic<uint32_t> clock_{0};
  JoystickState joysticks_[2];
  int32_t touchPoints_ = 0;

  bool audioOpen_ = false;
  std::atomic<bool> audioPaused_{false};
  std::atomic<uint64_t> audioCallbacks_{0};
  AudioFormat audioFormat_;
  AudioCallback audioCallback_ = nullptr;
  void* audioUser_ = nullptr;
  uint64_t audioRemainder_ = 0;  // rate x ms not yet rendered, in thousandths of a frame
  std::vector<float> scratch_;
  bool recordAudio_ = false;
  std::vector<float> recorded_;

  mutable std::mutex playsMutex_;
  std::deque<EffectPlay> plays_;
  std::atomic<bool> recordMidi_{false};
  std::unique_ptr<MidiLog> midiLog_;

  std::unique_ptr<FakeNetwork> fakeNetwork_;
  bool systemNetwork_ = false;
};

// Installs a new headless backend as the current one and returns it (owned by the platform).
HeadlessBackend& Install(int32_t screenWidth = 1280, int32_t screenHeight = 720);

// The backend in use, which must be a headless one (tests and tools only install those).
HeadlessBackend& Current();

}  // namespace platform::headless
