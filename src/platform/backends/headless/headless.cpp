// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/backends/headless/headless.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/RgbImage.h"
#include "platform/net/posix_network.h"
#include "platform/sound/midi.h"
#include "platform/sound/midi_sink.h"
#include "platform/window/stretch.h"
#include "platform/window/window_system.h"

namespace platform::headless {

namespace {

// Runs the program without a display, a sound device or real time. Windows are records in memory,
// input is a queue of scripted events, and time is a counter that moves only when told to.
// Advancing it while audio is open also runs the audio callback for the matching number of frames,
// on the calling thread. A test calls Install, scripts input, lets the program poll and present,
// then reads back images, audio, effects and MIDI messages. The event queue, effect list and MIDI
// log each have their own lock.
constexpr size_t kMaxEffectPlays = 65536;

}  // namespace

// The MIDI output's sink while MIDI is recorded: every message with the output frame it fell
// on. The output calls it under its own lock; the log has one more for the test that reads it.
class MidiLog final : public MidiSink {
 public:
  void ShortMessage(const uint8_t* bytes, int32_t size) override { Log(bytes, size); }
  void SystemExclusive(const uint8_t* bytes, int32_t size) override { Log(bytes, size); }
  // Writes no sound and leaves the buffer alone: it only counts frames, which gives later messages
  // their time. After two calls of 512 frames the next message is logged at frame 1024.
  void Render(float*, int32_t frames, int32_t) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    frame_ += static_cast<uint64_t>(frames);
  }
  void SetRate(int32_t) override {}
  // Log stamps a message with the frames rendered so far, so frames rendered ahead of a message
  // would give it too late a time.
  bool MayRenderAhead() const override { return false; }

  // Hands over the log and leaves it empty. The frame count goes on, so entries of successive
  // calls share one time line.
  std::vector<MidiLogEntry> Take() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return std::move(log_);
  }

 private:
  void Log(const uint8_t* bytes, int32_t size) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // The bytes are copied, so the caller's buffer need not outlive the call.
    log_.push_back(MidiLogEntry{frame_, std::vector<uint8_t>(bytes, bytes + size)});
  }

  std::mutex mutex_;
  uint64_t frame_ = 0;
  std::vector<MidiLogEntry> log_;
};

// The network's clock function holds `this` and is called once more by the network's destructor,
// so clock_ must outlive fakeNetwork_.
HeadlessBackend::HeadlessBackend(int32_t screenWidth, int32_t screenHeight)
    : screenWidth_(screenWidth),
      screenHeight_(screenHeight),
      midiLog_(std::make_unique<MidiLog>()),
      fakeNetwork_(std::make_unique<FakeNetwork>([this] { return clock_.load(); })) {}

HeadlessBackend::~HeadlessBackend() {
  // Done in the destructor's body, while midiLog_ still exists; the member itself is destroyed
  // only afterwards.
  ForgetMidiSink(midiLog_.get());
}

// The 64-bit FNV-1a hash: each byte is XORed in before the multiplication, which wraps modulo
// 2^64. The order of the bytes matters, and an empty buffer gives the starting value.
uint64_t SoundDataHash(const void* data, uint32_t bytes) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  uint64_t hash = 0xcbf29ce484222325ull;
  for (uint32_t i = 0; i < bytes; ++i) {
    hash = (hash ^ p[i]) * 0x100000001b3ull;
  }
  return hash;
}

void HeadlessBackend::EffectStarted(const EffectStart& start) {
  EffectPlay play;
  // The sound's bytes are valid only during this call, so the record keeps their hash, by which a
  // test can recognise the sound. Hashing comes before the lock, which is then held only briefly.
  play.sound = SoundDataHash(start.data, start.bytes);
  play.pan = start.pan;
  play.volume = start.volume;
  play.frequency = start.frequency;
  play.position = start.position;
  play.looping = start.looping;
  play.audioFrame = start.audioFrame;
  play.time = start.time;
  const std::lock_guard<std::mutex> lock(playsMutex_);
  // At the limit the oldest play makes room: the 65537th pushes out the first.
  if (plays_.size() == kMaxEffectPlays) {
    plays_.pop_front();
  }
  plays_.push_back(play);
}

// Returns a copy taken under the lock, so the caller can walk it while further effects start.
std::vector<EffectPlay> HeadlessBackend::EffectPlays() const {
  const std::lock_guard<std::mutex> lock(playsMutex_);
  return {plays_.begin(), plays_.end()};
}

void HeadlessBackend::ClearEffectPlays() {
  const std::lock_guard<std::mutex> lock(playsMutex_);
  plays_.clear();
}

// The backend is asked when a MIDI output opens, so recordMidi_ has to be set before that to have
// an effect.
MidiSink* HeadlessBackend::MidiRecorder() {
  return recordMidi_ ? midiLog_.get() : nullptr;
}

std::vector<MidiLogEntry> HeadlessBackend::TakeMidiLog() {
  return midiLog_->Take();
}

HeadlessBackend& Install(int32_t screenWidth, int32_t screenHeight) {
  auto backend = std::make_unique<HeadlessBackend>(screenWidth, screenHeight);
  // Taken before the move, which empties `backend`; the object itself stays where it is. The
  // reference holds until another backend is installed.
  HeadlessBackend& ref = *backend;
  InstallBackend(std::move(backend));
  // Windows, menus, timers and queued messages belonged to the previous backend's run.
  ResetWindowSystem();
  return ref;
}

HeadlessBackend& Current() {
  // The cast gives null for another kind of backend. With none installed, CurrentBackend() has
  // already ended the program.
  auto* backend = dynamic_cast<HeadlessBackend*>(&CurrentBackend());
  if (backend == nullptr) {
    // A programming error: only tests and tools ask, and they install the headless backend.
    std::fputs("puffin-volley: the backend in use is not the headless one\n", stderr);
    std::abort();
  }
  return *backend;
}

// Destroyed windows keep their records in windows_, so each lookup has to screen them out. Callers
// treat null as a window that is gone and do nothing.
WindowRecord* HeadlessBackend::Find(NativeWindowId window) {
  const auto it = windows_.find(window);
  return it == windows_.end() || it->second.destroyed ? nullptr : &it->second;
}

const WindowRecord* HeadlessBackend::Window(NativeWindowId window) const {
  const auto it = windows_.find(window);
  return it == windows_.end() || it->second.destroyed ? nullptr : &it->second;
}

std::vector<NativeWindowId> HeadlessBackend::Windows() const {
  std::vector<NativeWindowId> ids;
  for (const auto& [id, record] : windows_) {
    if (!record.destroyed) {
      ids.push_back(id);
    }
  }
  return ids;
}

// Outside the image, or without a live window, the answer has its top byte set. A pixel in the
// 0x00RRGGBB form never does, so a test can tell this from black, which is 0.
uint32_t HeadlessBackend::PixelAt(NativeWindowId window, int32_t x, int32_t y) const {
  const WindowRecord* record = Window(window);
  if (record == nullptr || x < 0 || y < 0 || x >= record->imageWidth || y >= record->imageHeight) {
    return 0xFF000000u;
  }
  // Rows follow each other without padding: at width 640, pixel (5, 2) is at index 1285.
  return record->image[static_cast<size_t>(y) * record->imageWidth + x];
}

size_t HeadlessBackend::PendingEvents() const {
  std::lock_guard lock(eventsMutex_);
  return events_.size();
}

// Scripted events all enter the queue here. The time is that of the push, whatever the caller had
// set, and not that of the later poll.
void HeadlessBackend::Push(BackendEvent event) {
  event.time = clock_.load();
  std::lock_guard lock(eventsMutex_);
  events_.push_back(event);
}

// ---- Scripted input ---------------------------------------------------------------------------

void HeadlessBackend::KeyEvent(BackendEventType type, uint8_t vk, uint16_t scanCode,
                               bool extended) {
  BackendEvent event;
  event.type = type;
  // Keys go to whichever window has the focus, and to window 0 when none has.
  event.window = focused_;
  event.vk = vk;
  event.scanCode = scanCode;
  event.extended = extended;
  if (type == BackendEventType::KeyDown) {
    // Read before the key is marked as down, so a first press is no repeat and a second one
    // without a release is.
    event.repeat = keysDown_[vk] != 0;
    keysDown_[vk] = 1;
  } else {
    keysDown_[vk] = 0;
  }
  // Worked out after the key's own change: pressing Shift reports shift as true, and releasing it
  // reports false unless another Shift code is still down.
  event.shift = keysDown_[VK_SHIFT] != 0 || keysDown_[VK_LSHIFT] != 0 || keysDown_[VK_RSHIFT] != 0;
  event.control =
      keysDown_[VK_CONTROL] != 0 || keysDown_[VK_LCONTROL] != 0 || keysDown_[VK_RCONTROL] != 0;
  event.alt = keysDown_[VK_MENU] != 0 || keysDown_[VK_LMENU] != 0 || keysDown_[VK_RMENU] != 0;
  Push(event);
}

void HeadlessBackend::PressKey(uint8_t vk, uint16_t scanCode, bool extended) {
  KeyEvent(BackendEventType::KeyDown, vk, scanCode, extended);
}

void HeadlessBackend::ReleaseKey(uint8_t vk, uint16_t scanCode, bool extended) {
  KeyEvent(BackendEventType::KeyUp, vk, scanCode, extended);
}

// The clock does not move between the two events, so the key is held for no time at all.
void HeadlessBackend::TypeKey(uint8_t vk, uint16_t scanCode, bool extended) {
  PressKey(vk, scanCode, extended);
  ReleaseKey(vk, scanCode, extended);
}

// Takes the held buttons from mouseButtons_, so callers update that first. Clicks is 1 here, so
// two calls of Click make two single clicks and not a double one.
BackendEvent HeadlessBackend::MouseEvent(BackendEventType type, NativeWindowId window, int32_t x,
                                         int32_t y, int32_t button) const {
  BackendEvent event;
  event.type = type;
  event.window = window;
  event.x = x;
  event.y = y;
  event.button = button;
  event.clicks = 1;
  event.buttons = mouseButtons_;
  return event;
}

void HeadlessBackend::MoveMouse(NativeWindowId window, int32_t x, int32_t y) {
  Push(MouseEvent(BackendEventType::MouseMove, window, x, y, 0));
}

namespace {
// Button numbers and mask bits run in a different order: right is button 3 but bit 1 (value 2),
// and middle is button 2 but bit 2 (value 4). Other numbers give 0 and leave the mask unchanged.
uint32_t ButtonBit(int32_t button) {
  switch (button) {
    case 1:
      return 1;
    case 3:
      return 2;
    case 2:
      return 4;
    default:
      return 0;
  }
}
}  // namespace

void HeadlessBackend::MouseDown(NativeWindowId window, int32_t x, int32_t y, int32_t button) {
  // Set before the event is built, so the press counts itself as held: the right button pressed
  // while the left is down reports 1 | 2 = 3.
  mouseButtons_ |= ButtonBit(button);
  Push(MouseEvent(BackendEventType::MouseDown, window, x, y, button));
}

void HeadlessBackend::MouseUp(NativeWindowId window, int32_t x, int32_t y, int32_t button) {
  // Cleared first, so the event lists only the buttons still down after the release.
  mouseButtons_ &= ~ButtonBit(button);
  Push(MouseEvent(BackendEventType::MouseUp, window, x, y, button));
}

void HeadlessBackend::Click(NativeWindowId window, int32_t x, int32_t y, int32_t button) {
  MoveMouse(window, x, y);
  MouseDown(window, x, y, button);
  MouseUp(window, x, y, button);
}

// Only queues the request; the record stays alive until the program calls DestroyNativeWindow.
void HeadlessBackend::PressCloseBox(NativeWindowId window) {
  BackendEvent event;
  event.type = BackendEventType::Close;
  event.window = window;
  Push(event);
}

void HeadlessBackend::ResizeByUser(NativeWindowId window, int32_t width, int32_t height) {
  WindowRecord* record = Find(window);
  if (record == nullptr) {
    return;
  }
  // The record changes before the event is queued, so a program reading the rectangle on Resized
  // finds the new size.
  record->width = width;
  record->height = height;
  BackendEvent event;
  event.type = BackendEventType::Resized;
  event.window = window;
  event.x = width;
  event.y = height;
  Push(event);
}

// Unlike the program's own ShowNativeWindow, which changes the record silently, an act of the user
// also queues an event.
void HeadlessBackend::MinimizeByUser(NativeWindowId window) {
  WindowRecord* record = Find(window);
  if (record == nullptr) {
    return;
  }
  record->minimized = true;
  BackendEvent event;
  event.type = BackendEventType::Minimized;
  event.window = window;
  Push(event);
}

void HeadlessBackend::RestoreByUser(NativeWindowId window) {
  WindowRecord* record = Find(window);
  if (record == nullptr) {
    return;
  }
  record->minimized = false;
  record->maximized = false;
  BackendEvent event;
  event.type = BackendEventType::Restored;
  event.window = window;
  Push(event);
}

void HeadlessBackend::Expose(NativeWindowId window) {
  BackendEvent event;
  event.type = BackendEventType::Exposed;
  event.window = window;
  Push(event);
}

void HeadlessBackend::LoseFocus() {
  SetFocus(0);
}

void HeadlessBackend::GiveFocus(NativeWindowId window) {
  SetFocus(window);
}

// Queues the loss before the gain: going from window 3 to window 5 gives FocusLost for 3, then
// FocusGained for 5. Window 0 stands for no focus, so it has no event of its own, and naming the
// window already focused queues nothing.
void HeadlessBackend::SetFocus(NativeWindowId window) {
  if (window == focused_) {
    return;
  }
  if (focused_ != 0) {
    BackendEvent lost;
    lost.type = BackendEventType::FocusLost;
    lost.window = focused_;
    Push(lost);
  }
  focused_ = window;
  if (window != 0) {
    BackendEvent gained;
    gained.type = BackendEventType::FocusGained;
    gained.window = window;
    Push(gained);
  }
}

void HeadlessBackend::RequestQuit() {
  BackendEvent event;
  event.type = BackendEventType::Quit;
  Push(event);
}

void HeadlessBackend::ConnectJoystick(int32_t id, int32_t buttonCount, int32_t axisCount) {
  if (id < 0 || id > 1) {
    return;
  }
  JoystickState& joystick = joysticks_[id];
  // Starts afresh, so a stick connected again is centred with no buttons held, whatever it showed
  // before.
  joystick = JoystickState{};
  joystick.connected = true;
  joystick.buttonCount = buttonCount;
  joystick.axisCount = axisCount;
  std::snprintf(joystick.name, sizeof joystick.name, "Headless joystick %d", id + 1);
}

void HeadlessBackend::DisconnectJoystick(int32_t id) {
  if (id >= 0 && id <= 1) {
    // Only the flag changes, and that alone makes GetJoystick fail; ConnectJoystick resets the
    // rest.
    joysticks_[id].connected = false;
  }
}

void HeadlessBackend::SetJoystickPosition(int32_t id, uint32_t x, uint32_t y) {
  if (id >= 0 && id <= 1) {
    // The values are unsigned, so only the upper end of 0..65535 needs a limit.
    joysticks_[id].x = std::min<uint32_t>(x, 65535);
    joysticks_[id].y = std::min<uint32_t>(y, 65535);
  }
}

void HeadlessBackend::SetJoystickButtons(int32_t id, uint32_t buttons) {
  if (id >= 0 && id <= 1) {
    joysticks_[id].buttons = buttons;
  }
}

// ---- The virtual clock and audio ------------------------------------------------------------

void HeadlessBackend::Render(int32_t frames, bool record, std::vector<float>* into) {
  // Covers closed audio and an empty request; `into` then receives nothing.
  if (!audioOpen_ || audioCallback_ == nullptr || frames <= 0) {
    return;
  }
  // The callback is never asked for more frames than the agreed buffer holds. With 512 per
  // callback, 1200 frames go out as 512, 512 and 176.
  const int32_t chunk = std::max(1, audioFormat_.frames);
  const int32_t channels = std::max(1, audioFormat_.channels);
  scratch_.resize(static_cast<size_t>(chunk) * channels);
  while (frames > 0) {
    const int32_t n = std::min(frames, chunk);
    const size_t samples = static_cast<size_t>(n) * channels;
    // The buffer still holds the previous chunk, so it is cleared; while the output is paused
    // these zeros are what gets recorded.
    std::fill(scratch_.begin(), scratch_.begin() + static_cast<ptrdiff_t>(samples), 0.0f);
    // Tested for each chunk, because the callback may pause the output from inside. The remaining
    // chunks are then silent but still counted.
    if (!audioPaused_) {
      audioCallbacks_.fetch_add(1);
      audioCallback_(audioUser_, scratch_.data(), n);
    }
    if (record && into != nullptr) {
      into->insert(into->end(), scratch_.begin(),
                   scratch_.begin() + static_cast<ptrdiff_t>(samples));
    }
    frames -= n;
  }
}

void HeadlessBackend::Advance(uint32_t ms) {
  // The clock moves first, so callbacks run below already read the time at the end of the step.
  clock_.fetch_add(ms);
  if (!audioOpen_) {
    return;
  }
  // The remainder carries the fraction of a frame so that no time is lost between advances.
  const uint64_t total = audioRemainder_ + static_cast<uint64_t>(audioFormat_.rate) * ms;
  // At 44100 Hz one millisecond is 44.1 frames: the first call renders 44 and carries 100. The
  // tenth starts with 900, reaches 45000 and renders 45, making 441 frames in 10 ms.
  audioRemainder_ = total % 1000;
  uint64_t frames = total / 1000;
  while (frames > 0) {
    // Render takes a 32-bit count and a long advance can exceed it, so it gets at most 1048576
    // frames at a time.
    const int32_t n = static_cast<int32_t>(std::min<uint64_t>(frames, 1u << 20));
    Render(n, recordAudio_, &recorded_);
    frames -= static_cast<uint64_t>(n);
  }
}

// Jumps to any time, backwards too, without rendering audio for the gap. A test can start just
// below 2^32 this way to see the clock wrap.
void HeadlessBackend::SetClock(uint32_t ms) {
  clock_.store(ms);
}

void HeadlessBackend::SetWaitHook(std::function<void()> hook) {
  waitHook_ = std::move(hook);
}

// Renders without moving the clock, and returns the samples whether or not recordAudio_ is set.
// Closed audio gives an empty result, paused audio gives zeros.
std::vector<float> HeadlessBackend::PullAudio(int32_t frames) {
  std::vector<float> out;
  Render(frames, true, &out);
  return out;
}

net::Network& HeadlessBackend::Network() {
  if (systemNetwork_) {
    return net::SystemNetwork();
  }
  return *fakeNetwork_;
}

uint32_t HeadlessBackend::Milliseconds() {
  return clock_.load();
}

// Returns at once; the time passes on the virtual clock, and open audio is rendered for it before
// the call ends.
void HeadlessBackend::Sleep(uint32_t ms) {
  Advance(ms);
}

bool HeadlessBackend::PollEvent(BackendEvent* event) {
  std::lock_guard lock(eventsMutex_);
  if (events_.empty()) {
    return false;
  }
  *event = events_.front();
  events_.pop_front();
  return true;
}

void HeadlessBackend::WaitForEvent(uint32_t timeoutMs) {
  // Waiting events end the wait before any time has passed.
  if (PendingEvents() > 0) {
    return;
  }
  // A timed wait uses up its whole timeout in one step, so a program's timers come due without
  // real waiting.
  if (timeoutMs != kWaitForever) {
    Advance(timeoutMs);
    return;
  }
  // With no timeout and no events nothing could end the wait, so the test's hook gets its chance
  // to push some. No lock is held here, which lets the hook call the scripting methods.
  if (waitHook_) {
    waitHook_();
  }
  // If the hook brought nothing, a quit is queued, so the program ends instead of waiting for
  // ever.
  if (PendingEvents() == 0) {
    RequestQuit();
  }
}

bool HeadlessBackend::OpenAudio(const AudioFormat& wanted, AudioCallback callback, void* user,
                                AudioFormat* got) {
  // One output at a time: a second open fails and leaves the first untouched.
  if (audioOpen_ || callback == nullptr || wanted.rate <= 0 || wanted.channels <= 0 ||
      wanted.frames <= 0) {
    return false;
  }
  audioFormat_ = wanted;
  audioCallback_ = callback;
  audioUser_ = user;
  // A fraction of a frame left over at the previous rate must not count towards this output.
  audioRemainder_ = 0;
  audioPaused_ = false;
  audioOpen_ = true;
  if (got != nullptr) {
    *got = audioFormat_;
  }
  return true;
}

void HeadlessBackend::CloseAudio() {
  audioOpen_ = false;
  // Without the callback and its user pointer nothing can reach the former owner after closing.
  // Sound already recorded stays.
  audioCallback_ = nullptr;
  audioUser_ = nullptr;
}

// ---- Native windows ---------------------------------------------------------------------------

void HeadlessBackend::GetScreenSize(int32_t* width, int32_t* height) {
  *width = screenWidth_;
  *height = screenHeight_;
}

// Ids count upwards and records stay in windows_ after destruction, so an old id does not come to
// mean a newer window. No event is queued and the focus does not move.
NativeWindowId HeadlessBackend::CreateNativeWindow(const NativeWindowParams& params) {
  const NativeWindowId id = nextWindow_++;
  WindowRecord& record = windows_[id];
  record.params = params;
  record.title = params.title;
  record.x = params.x;
  record.y = params.y;
  record.width = params.width;
  record.height = params.height;
  return id;
}

void HeadlessBackend::DestroyNativeWindow(NativeWindowId window) {
  WindowRecord* record = Find(window);
  if (record == nullptr) {
    return;
  }
  // Marked rather than erased; from here on Find and Window treat it as gone, so destroying it
  // twice does nothing.
  record->destroyed = true;
  record->visible = false;
  // A destroyed window must not go on receiving keys. The focus is dropped without a FocusLost
  // event.
  if (focused_ == window) {
    focused_ = 0;
  }
}

void HeadlessBackend::ShowNativeWindow(NativeWindowId window, NativeShow how) {
  WindowRecord* record = Find(window);
  if (record == nullptr) {
    return;
  }
  switch (how) {
    case NativeShow::Hide:
      record->visible = false;
      // A hidden window gives up the focus, so that scripted keys no longer go to it.
      if (focused_ == window) {
        focused_ = 0;
      }
      break;
    case NativeShow::Show:
      record->visible = true;
      break;
    case NativeShow::Minimize:
      record->visible = true;
      record->minimized = true;
      break;
    case NativeShow::Maximize:
      record->visible = true;
      record->minimized = false;
      record->maximized = true;
      record->x = 0;
      record->y = 0;
      record->width = screenWidth_;
      record->height = screenHeight_;
      break;
    case NativeShow::Restore:
      record->visible = true;
      record->minimized = false;
      record->maximized = false;
      break;
  }
}

void HeadlessBackend::SetNativeWindowTitle(NativeWindowId window, const std::string& utf8) {
  if (WindowRecord* record = Find(window)) {
    record->title = utf8;
  }
}

void HeadlessBackend::SetNativeWindowRect(NativeWindowId window, int32_t x, int32_t y,
                                          int32_t width, int32_t height) {
  if (WindowRecord* record = Find(window)) {
    record->x = x;
    record->y = y;
    // Negative sizes are stored as 0.
    record->width = std::max(0, width);
    record->height = std::max(0, height);
  }
}

void HeadlessBackend::GetNativeWindowRect(NativeWindowId window, int32_t* x, int32_t* y,
                                          int32_t* width, int32_t* height) {
  // A window that is gone reads as a rectangle of zeros, so the outputs are set in either case.
  const WindowRecord* record = Find(window);
  *x = record != nullptr ? record->x : 0;
  *y = record != nullptr ? record->y : 0;
  *width = record != nullptr ? record->width : 0;
  *height = record != nullptr ? record->height : 0;
}

bool HeadlessBackend::IsNativeWindowMaximized(NativeWindowId window) {
  const WindowRecord* record = Find(window);
  return record != nullptr && record->maximized;
}

// The headless desktop answers at once: the window covers the screen, and leaving puts it back
// where and as large as it was.
void HeadlessBackend::SetNativeWindowFullscreen(NativeWindowId window, bool fullscreen) {
  WindowRecord* record = Find(window);
  // Asking for the present state must do nothing: a second request for fullscreen would save the
  // screen's rectangle over the windowed one, and leaving could no longer restore it.
  if (record == nullptr || record->fullscreen == fullscreen) {
    return;
  }
  record->fullscreen = fullscreen;
  if (fullscreen) {
    record->windowedX = record->x;
    record->windowedY = record->y;
    record->windowedWidth = record->width;
    record->windowedHeight = record->height;
    record->x = 0;
    record->y = 0;
    record->width = screenWidth_;
    record->height = screenHeight_;
  } else {
    record->x = record->windowedX;
    record->y = record->windowedY;
    record->width = record->windowedWidth;
    record->height = record->windowedHeight;
  }
}

bool HeadlessBackend::IsNativeWindowMinimized(NativeWindowId window) {
  const WindowRecord* record = Find(window);
  return record != nullptr && record->minimized;
}

void HeadlessBackend::SetNativeWindowIcon(NativeWindowId window, const uint32_t* argb,
                                          int32_t width, int32_t height) {
  WindowRecord* record = Find(window);
  if (record == nullptr || argb == nullptr || width <= 0 || height <= 0) {
    return;
  }
  // Keeps a copy of the pixels, taking the rows as packed with no stride.
  record->icon.assign(argb, argb + static_cast<size_t>(width) * height);
  record->iconWidth = width;
  record->iconHeight = height;
}

void HeadlessBackend::FocusNativeWindow(NativeWindowId window) {
  if (Find(window) != nullptr) {
    // Sets the focus directly, so no focus events are queued; GiveFocus is the way to script
    // those.
    focused_ = window;
  }
}

void HeadlessBackend::PresentNativeWindow(NativeWindowId window, const WindowImage& image) {
  WindowRecord* record = Find(window);
  if (record == nullptr || image.width <= 0 || image.height <= 0) {
    return;
  }
  record->imageWidth = image.width;
  record->imageHeight = image.height;
  // Each present starts again from the background, so nothing of the last image shows where no
  // layer falls. This comes before `target` is made, since assigning can move the pixels it points
  // to.
  record->image.assign(static_cast<size_t>(image.width) * image.height, image.background);
  const pv::RgbImage target{record->image.data(), image.width, image.height, image.width};
  // Later layers are drawn over earlier ones, and a layer without pixels or size is passed over.
  for (int32_t i = 0; i < image.layerCount; ++i) {
    const PixelLayer& layer = image.layers[i];
    if (layer.pixels == nullptr || layer.width <= 0 || layer.height <= 0) {
      continue;
    }
    // The picture is only read; RgbImage has no const form.
    const pv::RgbImage picture{const_cast<uint32_t*>(layer.pixels), layer.width, layer.height,
                               layer.stride};
    // The whole picture goes to the layer's own destination, which may differ from it in size.
    StretchRgb(picture, {0, 0, layer.width, layer.height}, target,
               {layer.dstX, layer.dstY, layer.dstWidth, layer.dstHeight});
  }
  ++record->presentCount;
  // Called once the image and the count are complete, so the hook sees this frame and not the one
  // before.
  if (presentHook_) {
    presentHook_(window, *record);
  }
}

void HeadlessBackend::SetCursorShape(CursorShape shape) {
  cursor_ = shape;
}

bool HeadlessBackend::GetJoystick(int32_t id, JoystickState* state) {
  // On failure `state` is left as the caller had it.
  if (id < 0 || id > 1 || !joysticks_[id].connected) {
    return false;
  }
  *state = joysticks_[id];
  return true;
}

}  // namespace platform::headless
