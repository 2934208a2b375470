// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a backend supplies to the window system: native windows and their events, showing a
// finished window image, the millisecond clock and sleeping, joysticks and one audio output
// stream (and, where a backend keeps its own, the network). Everything else (windows as the game
// knows them, the message queue, menus, dialogs, device contexts, key states, the mixer, the MIDI
// sequencer) is backend-independent code in src/platform that calls only this interface. Two
// backends exist: backends/sdl (the real program) and backends/headless (tests and tools), which
// also keeps a record of the effects and MIDI messages the sound services play.
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// A native window of the backend; 0 is none.
using NativeWindowId = uint32_t;

inline constexpr uint32_t kWaitForever = 0xFFFFFFFFu;

struct NativeWindowParams {
  std::string title;  // UTF-8
  int32_t x = 0;      // position of the window's content on the screen
  int32_t y = 0;
  int32_t width = 0;  // content size: our menu bar (when the window has one) plus the client area
  int32_t height = 0;
  bool resizable = false;
  bool minimizable = false;
  bool maximizable = false;
  NativeWindowId owner = 0;  // an owned window stays above its owner
};

enum class NativeShow { Hide, Show, Minimize, Maximize, Restore };

// One picture of a window image. The backend draws the layers in order; a layer whose
// destination size differs from its pixel size is scaled nearest-pixel.
struct PixelLayer {
  const uint32_t* pixels = nullptr;  // 0x00RRGGBB, rows top-down
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;  // in pixels
  int32_t dstX = 0;    // destination in window-content coordinates
  int32_t dstY = 0;
  int32_t dstWidth = 0;
  int32_t dstHeight = 0;
  uint64_t version = 0;  // changes whenever the pixels change, so unchanged layers need no upload
};

// A finished window image: a background colour under a list of layers.
struct WindowImage {
  int32_t width = 0;
  int32_t height = 0;
  uint32_t background = 0x00FFFFFF;
  const PixelLayer* layers = nullptr;
  int32_t layerCount = 0;
};

enum class CursorShape {
  Arrow,
  SizeNESW,
  SizeNS,
  SizeNWSE,
  SizeWE,
  SizeAll,
  Wait,
  IBeam,
  No,
  Hand
};

enum class BackendEventType {
  Quit,     // the program is asked to end (SIGINT, SIGTERM, SIGHUP, the session ending)
  Close,    // the window's close box
  Resized,  // x, y: the new content size
  Moved,    // x, y: the new content position
  Exposed,  // part of the window must be drawn again
  Minimized,
  Maximized,
  Restored,
  Shown,
  Hidden,
  FocusGained,  // keyboard focus came to this window
  FocusLost,
  KeyDown,  // vk, repeat, extended, scanCode
  KeyUp,
  MouseMove,  // x, y in window-content coordinates; buttons
  MouseDown,  // button, clicks
  MouseUp,
  MouseWheel,  // wheel: +1 away from the user, -1 towards
  MouseLeave,
};

struct BackendEvent {
  BackendEventType type = BackendEventType::Quit;
  NativeWindowId window = 0;
  uint32_t time = 0;  // the millisecond clock when the event happened
  int32_t x = 0;
  int32_t y = 0;
  uint8_t vk = 0;         // Windows virtual-key code
  bool repeat = false;    // an automatic repeat of a held key
  bool extended = false;  // the key is one of the extended keys (arrows, keypad Enter, right Alt)
  uint16_t scanCode = 0;
  int32_t button = 0;    // 1 left, 2 middle, 3 right
  int32_t clicks = 0;    // 2 for a double click
  uint32_t buttons = 0;  // buttons held during a move: bit 0 left, bit 1 right, bit 2 middle
  int32_t wheel = 0;
  bool shift = false;
  bool control = false;
  bool alt = false;
};

// One joystick as the joystick services see it: axes already in 0..65535.
struct JoystickState {
  bool connected = false;
  uint32_t x = 32768;
  uint32_t y = 32768;
  uint32_t buttons = 0;  // bit n = button n + 1
  int32_t buttonCount = 0;
  int32_t axisCount = 0;
  // UTF-8, cut to fit and ended by a 0: read twice a frame, so it costs no allocation.
  char name[32] = {};
};

// The one audio output: interleaved 32-bit float frames.
struct AudioFormat {
  int32_t rate = 48000;
  int32_t channels = 2;
  int32_t frames = 512;  // frames per callback
};

// Called on the audio thread (the SDL backend) or on the thread that advances the virtual clock
// (the headless backend); fills `frames` frames.
using AudioCallback = void (*)(void* user, float* out, int32_t frames);

// An effect buffer starting to play, as the sound device tells the backend.
struct EffectStart {
  const uint8_t* data = nullptr;  // the buffer's bytes in its own format, valid during the call
  uint32_t bytes = 0;
  int32_t pan = 0;
  int32_t volume = 0;
  uint32_t frequency = 0;  // the rate in use, in Hz
  uint32_t position = 0;   // the byte position playing starts from
  bool looping = false;
  uint64_t audioFrame = 0;  // frames the device had mixed when it started
  uint32_t time = 0;        // the millisecond clock when it started
};

class MidiSink;

namespace net {
class Network;
}

class Backend {
 public:
  virtual ~Backend() = default;

  // Screen
  virtual void GetScreenSize(int32_t* width, int32_t* height) = 0;

  // Native windows
  virtual NativeWindowId CreateNativeWindow(const NativeWindowParams& params) = 0;
  virtual void DestroyNativeWindow(NativeWindowId window) = 0;
  virtual void ShowNativeWindow(NativeWindowId window, NativeShow how) = 0;
  virtual void SetNativeWindowTitle(NativeWindowId window, const std::string& utf8) = 0;
  virtual void SetNativeWindowRect(NativeWindowId window, int32_t x, int32_t y, int32_t width,
                                   int32_t height) = 0;
  virtual void GetNativeWindowRect(NativeWindowId window, int32_t* x, int32_t* y, int32_t* width,
                                   int32_t* height) = 0;
  virtual bool IsNativeWindowMaximized(NativeWindowId window) = 0;
  // Desktop fullscreen: the window covers its screen with no frame, at the desktop's own
  // resolution; leaving hands it back to the desktop as a window. Its new size is read with
  // GetNativeWindowRect, as after any resize.
  virtual void SetNativeWindowFullscreen(NativeWindowId window, bool fullscreen) = 0;
  virtual bool IsNativeWindowMinimized(NativeWindowId window) = 0;
  // 0x00RRGGBB pixels with 0xFF000000 for opaque ones; alpha 0 is see-through.
  virtual void SetNativeWindowIcon(NativeWindowId window, const uint32_t* argb, int32_t width,
                                   int32_t height) = 0;
  virtual void FocusNativeWindow(NativeWindowId window) = 0;

  // Shows a finished window image. Never waits for the display (no vertical sync).
  virtual void PresentNativeWindow(NativeWindowId window, const WindowImage& image) = 0;

  virtual void SetCursorShape(CursorShape shape) = 0;

  // Events: PollEvent never waits; WaitForEvent returns when an event is waiting or after
  // timeoutMs milliseconds (kWaitForever: only for an event).
  virtual bool PollEvent(BackendEvent* event) = 0;
  virtual void WaitForEvent(uint32_t timeoutMs) = 0;
  // Ends a WaitForEvent under way, or the next one, at once; callable from any thread. A
  // backend whose waits never block (the headless one moves its clock instead) does nothing.
  virtual void WakeWaiter() {}

  // The millisecond clock (wraps at 2^32) and sleeping.
  virtual uint32_t Milliseconds() = 0;
  virtual void Sleep(uint32_t ms) = 0;

  // Joysticks 0 and 1, as they are now; false when that joystick does not answer.
  virtual bool GetJoystick(int32_t id, JoystickState* state) = 0;
  // The touch points of the screen while the backend shows its own touch controls (which read
  // as joysticks), else 0: a desktop's touch screen drives the mouse and offers no controls.
  virtual int32_t TouchPoints() { return 0; }

  // Audio: opens the one output; `got` receives what the device really uses.
  virtual bool OpenAudio(const AudioFormat& wanted, AudioCallback callback, void* user,
                         AudioFormat* got) = 0;
  virtual void CloseAudio() = 0;
  // A paused output stops calling the callback until it is resumed, and resumes at once. The
  // mixer pauses it from inside the callback when nothing has sounded for a while; a play
  // resumes it from the game's thread. A backend that cannot pause keeps calling.
  virtual void PauseAudio(bool /*paused*/) {}

  // Records, for a backend that keeps them. The sound device tells of every effect it starts.
  virtual void EffectStarted(const EffectStart&) {}
  // Where the MIDI output sends its messages instead of the synthesizer; nullptr (the real
  // program) leaves them to the synthesizer. Asked each time a MIDI output opens.
  virtual MidiSink* MidiRecorder() { return nullptr; }

  // The network online play opens its socket on: the system's UDP unless the backend keeps
  // its own.
  virtual net::Network& Network();
};

// The backend in use. The program's entry installs one before anything else runs; tests
// install the headless one. Installing replaces (and destroys) the previous backend.
void InstallBackend(std::unique_ptr<Backend> backend);
Backend& CurrentBackend();
bool HasBackend();

// The display went away under the program (the X server died, the session ended): nothing more
// can be shown, nor the windows torn down. The program's handler saves what it must (the replay,
// the online peer told) while the process still runs; then the program ends at once with exit
// code 1. The backend that loses its display calls DisplayLost.
using DisplayLostHandler = void (*)();
void SetDisplayLostHandler(DisplayLostHandler handler);
[[noreturn]] void DisplayLost();

}  // namespace platform
