// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/backends/web/web_backend.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/threading.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/backends/web/web_keys.h"

namespace platform {
namespace {

// The audio ring the game's mixer writes and the page's audio worklet reads, kept about 64 ms
// ahead of the reader so an effect is heard soon after its start and the reader never runs dry.
constexpr int32_t kRingFrames = 8192;
constexpr int32_t kAheadMs = 64;
constexpr int32_t kChunkFrames = 256;

class WebBackend;
WebBackend* gBackend = nullptr;  // the page's events reach the one backend through this

class WebBackend final : public Backend {
 public:
  WebBackend();
  ~WebBackend() override;
  WebBackend(const WebBackend&) = delete;
  WebBackend& operator=(const WebBackend&) = delete;

  void GetScreenSize(int32_t* width, int32_t* height) override;

  NativeWindowId CreateNativeWindow(const NativeWindowParams& params) override;
  void DestroyNativeWindow(NativeWindowId window) override;
  void ShowNativeWindow(NativeWindowId window, NativeShow how) override;
  void SetNativeWindowTitle(NativeWindowId window, const std::string& utf8) override;
  void SetNativeWindowRect(NativeWindowId window, int32_t x, int32_t y, int32_t width,
                           int32_t height) override;
  void GetNativeWindowRect(NativeWindowId window, int32_t* x, int32_t* y, int32_t* width,
                           int32_t* height) override;
  bool IsNativeWindowMaximized(NativeWindowId) override { return false; }
  void SetNativeWindowFullscreen(NativeWindowId window, bool fullscreen) override;
  bool IsNativeWindowMinimized(NativeWindowId) override { return false; }
  void SetNativeWindowIcon(NativeWindowId, const uint32_t*, int32_t, int32_t) override {}
  void FocusNativeWindow(NativeWindowId window) override;

  void PresentNativeWindow(NativeWindowId window, const WindowImage& image) override;

  void SetCursorShape(CursorShape shape) override;

  bool PollEvent(BackendEvent* event) override;
  void WaitForEvent(uint32_t timeoutMs) override;
  void WakeWaiter() override;

  uint32_t Milliseconds() override;
  void Sleep(uint32_t ms) override;

  bool GetJoystick(int32_t id, JoystickState* state) override;
  int32_t TouchPoints() override;

  bool OpenAudio(const AudioFormat& wanted, AudioCallback callback, void* user,
                 AudioFormat* got) override;
  void CloseAudio() override;

  // From the page's thread.
  void Push(BackendEvent event);
  void PushClose();
  // The point of the canvas under the mouse, in the pixels of the main window, and the window
  // of ours there with the point in its own coordinates.
  NativeWindowId WindowAt(int32_t* x, int32_t* y);
  double Scale() const { return scale_.load(); }
  void SetScale(double scale) { scale_.store(scale); }
  // The page is hidden: the mixer waits until it is shown, as the page's audio does.
  void RestAudio(bool resting);
  // The canvas's size: the main window, widened to any of ours shown beside it.
  void DeskSize(int32_t* width, int32_t* height);

 private:
  struct Window {
    NativeWindowParams params;
    bool shown = false;
    std::vector<uint32_t> pixels;  // the last image, 0x00RRGGBB
    int32_t width = 0;
    int32_t height = 0;
  };

  // The part of the screen the canvas shows (with the lock held): every shown window of ours,
  // the main one always, so a dialog larger than the game is seen whole.
  struct Desk {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
  };

  Window* Find(NativeWindowId window);
  NativeWindowId MainWindow() const;
  Desk ShownDesk() const;
  void Compose();
  void RunAudio();

  std::mutex mutex_;  // the windows and the event queue: the page's thread reads both
  std::condition_variable arrived_;
  bool woken_ = false;  // WakeWaiter came: the next wait ends at once
  std::deque<BackendEvent> events_;
  std::map<NativeWindowId, Window> windows_;
  std::vector<NativeWindowId> order_;  // bottom first
  NativeWindowId nextId_ = 1;
  NativeWindowId focus_ = 0;
  std::atomic<double> scale_{1.0};

  std::vector<uint32_t> canvas_;  // what the canvas shows, RGBA bytes
  int32_t canvasWidth_ = 0;
  int32_t canvasHeight_ = 0;

  // Audio: the ring and its two positions, counted in frames since it opened.
  std::vector<float> ring_;
  std::atomic<uint32_t> ringPositions_[2] = {};  // [0] written by the game, [1] read by the page
  AudioCallback audioCallback_ = nullptr;
  void* audioUser_ = nullptr;
  int32_t ringAhead_ = 0;  // frames
  std::atomic<bool> audioRunning_{false};
  std::mutex audioMutex_;
  std::condition_variable audioWake_;
  bool audioResting_ = false;  // with audioMutex_
  std::thread audioThread_;
};

uint8_t HeldButtons(unsigned short buttons) {
  // The page counts 1 left, 2 right, 4 middle, as we do.
  return static_cast<uint8_t>(buttons & 7u);
}

void SetModifiers(bool shift, bool control, bool alt, BackendEvent* out) {
  out->shift = shift;
  out->control = control;
  out->alt = alt;
}

// A point on the canvas in the page's pixels, in the picture's.
void ToPicture(long targetX, long targetY, int32_t* x, int32_t* y) {
  const double scale = std::max(0.01, gBackend->Scale());
  *x = static_cast<int32_t>(static_cast<double>(targetX) / scale);
  *y = static_cast<int32_t>(static_cast<double>(targetY) / scale);
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
  const WebKey key = TranslateWebKey(e->code, e->key);
  if (key.vk == 0 || gBackend == nullptr) {
    return EM_FALSE;
  }
  BackendEvent out;
  out.type = type == EMSCRIPTEN_EVENT_KEYDOWN ? BackendEventType::KeyDown : BackendEventType::KeyUp;
  out.vk = key.vk;
  out.scanCode = key.scanCode;
  out.extended = key.extended;
  out.repeat = e->repeat != 0;
  SetModifiers(e->shiftKey != 0, e->ctrlKey != 0, e->altKey != 0, &out);
  gBackend->Push(out);
  // The page scrolls with arrows and Space, and F-keys and Alt open the browser's own things:
  // the game's keys are the game's. Ctrl+R, Ctrl+W and the like stay the browser's.
  return e->ctrlKey == 0 && e->metaKey == 0 ? EM_TRUE : EM_FALSE;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
  if (gBackend == nullptr) {
    return EM_FALSE;
  }
  int32_t x = 0;
  int32_t y = 0;
  ToPicture(e->targetX, e->targetY, &x, &y);
  BackendEvent out;
  out.window = gBackend->WindowAt(&x, &y);
  out.x = x;
  out.y = y;
  out.buttons = HeldButtons(e->buttons);
  SetModifiers(e->shiftKey != 0, e->ctrlKey != 0, e->altKey != 0, &out);
  switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEMOVE:
      out.type = BackendEventType::MouseMove;
      break;
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
    case EMSCRIPTEN_EVENT_MOUSEUP:
      // The page counts 0 left, 1 middle, 2 right; we count from 1.
      if (e->button > 2) {
        return EM_FALSE;
      }
      out.type = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? BackendEventType::MouseDown
                                                    : BackendEventType::MouseUp;
      out.button = e->button + 1;
      out.clicks = 1;
      break;
    case EMSCRIPTEN_EVENT_MOUSELEAVE:
      out.type = BackendEventType::MouseLeave;
      break;
    default:
      return EM_FALSE;
  }
  gBackend->Push(out);
  return EM_TRUE;
}

EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void*) {
  if (gBackend == nullptr || e->deltaY == 0) {
    return EM_FALSE;
  }
  int32_t x = 0;
  int32_t y = 0;
  ToPicture(e->mouse.targetX, e->mouse.targetY, &x, &y);
  BackendEvent out;
  out.type = BackendEventType::MouseWheel;
  out.window = gBackend->WindowAt(&x, &y);
  out.x = x;
  out.y = y;
  out.wheel = e->deltaY < 0 ? 1 : -1;  // the page counts towards the user as positive
  gBackend->Push(out);
  return EM_TRUE;
}

// The canvas as large as the page's window: the largest whole multiple of the picture that
// fits, so every pixel of the game is the same square of the screen's, or where not even one
// does (a phone held upright), the largest size that fits, its pixels kept sharp.
void FitCanvas() {
  if (gBackend == nullptr) {
    return;
  }
  int32_t width = 0;
  int32_t height = 0;
  gBackend->DeskSize(&width, &height);
  if (width <= 0 || height <= 0) {
    return;
  }
  // Thousandths, so the page's answer fits the integer the call returns.
  const int32_t scale = MAIN_THREAD_EM_ASM_INT(
      {
        const canvas = document.getElementById('canvas');
        const fit = Math.min(window.innerWidth / $0, window.innerHeight / $1);
        const scale = fit >= 1 ? Math.floor(fit) : Math.max(0.1, fit);
        canvas.style.width = ($0 * scale) + 'px';
        canvas.style.height = ($1 * scale) + 'px';
        return Math.round(scale * 1000);
      },
      width, height);
  gBackend->SetScale(scale / 1000.0);
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void*) {
  FitCanvas();
  return EM_FALSE;
}

EM_BOOL OnFullscreen(int, const EmscriptenFullscreenChangeEvent*, void*) {
  FitCanvas();
  return EM_FALSE;
}

EM_BOOL OnFocus(int type, const EmscriptenFocusEvent*, void*) {
  if (gBackend == nullptr) {
    return EM_FALSE;
  }
  BackendEvent out;
  out.type =
      type == EMSCRIPTEN_EVENT_FOCUS ? BackendEventType::FocusGained : BackendEventType::FocusLost;
  int32_t x = 0;
  int32_t y = 0;
  out.window = gBackend->WindowAt(&x, &y);
  gBackend->Push(out);
  return EM_FALSE;
}

WebBackend::WebBackend() {
  gBackend = this;
  const pthread_t page = EM_CALLBACK_THREAD_CONTEXT_MAIN_BROWSER_THREAD;
  emscripten_set_keydown_callback_on_thread(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, &OnKey,
                                            page);
  emscripten_set_keyup_callback_on_thread(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, &OnKey,
                                          page);
  emscripten_set_mousedown_callback_on_thread("#canvas", nullptr, true, &OnMouse, page);
  emscripten_set_mouseup_callback_on_thread("#canvas", nullptr, true, &OnMouse, page);
  emscripten_set_mousemove_callback_on_thread("#canvas", nullptr, true, &OnMouse, page);
  emscripten_set_mouseleave_callback_on_thread("#canvas", nullptr, true, &OnMouse, page);
  emscripten_set_wheel_callback_on_thread("#canvas", nullptr, true, &OnWheel, page);
  emscripten_set_resize_callback_on_thread(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, false,
                                           &OnResize, page);
  emscripten_set_fullscreenchange_callback_on_thread(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr,
                                                     false, &OnFullscreen, page);
  emscripten_set_focus_callback_on_thread(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, false, &OnFocus,
                                          page);
  emscripten_set_blur_callback_on_thread(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, false, &OnFocus,
                                         page);
}

WebBackend::~WebBackend() {
  CloseAudio();
  const pthread_t page = EM_CALLBACK_THREAD_CONTEXT_MAIN_BROWSER_THREAD;
  emscripten_set_keydown_callback_on_thread(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr,
                                            page);
  emscripten_set_keyup_callback_on_thread(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr,
                                          page);
  gBackend = nullptr;
}

void WebBackend::GetScreenSize(int32_t* width, int32_t* height) {
  *width = MAIN_THREAD_EM_ASM_INT({ return window.screen.width; });
  *height = MAIN_THREAD_EM_ASM_INT({ return window.screen.height; });
}

WebBackend::Window* WebBackend::Find(NativeWindowId window) {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second;
}

NativeWindowId WebBackend::MainWindow() const {
  for (NativeWindowId id : order_) {
    if (windows_.at(id).params.owner == 0) {
      return id;
    }
  }
  return 0;
}

WebBackend::Desk WebBackend::ShownDesk() const {
  const NativeWindowId main = MainWindow();
  if (main == 0) {
    return {};
  }
  const NativeWindowParams& m = windows_.at(main).params;
  int32_t left = m.x;
  int32_t top = m.y;
  int32_t right = m.x + m.width;
  int32_t bottom = m.y + m.height;
  for (const auto& [id, w] : windows_) {
    if (w.shown && id != main) {
      left = std::min(left, w.params.x);
      top = std::min(top, w.params.y);
      right = std::max(right, w.params.x + w.params.width);
      bottom = std::max(bottom, w.params.y + w.params.height);
    }
  }
  return {left, top, right - left, bottom - top};
}

void WebBackend::DeskSize(int32_t* width, int32_t* height) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const Desk desk = ShownDesk();
  *width = desk.width;
  *height = desk.height;
}

NativeWindowId WebBackend::CreateNativeWindow(const NativeWindowParams& params) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const NativeWindowId id = nextId_++;
  windows_[id].params = params;
  order_.push_back(id);
  return id;
}

void WebBackend::DestroyNativeWindow(NativeWindowId window) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    windows_.erase(window);
    order_.erase(std::remove(order_.begin(), order_.end(), window), order_.end());
  }
  Compose();
}

void WebBackend::ShowNativeWindow(NativeWindowId window, NativeShow how) {
  bool fit = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    Window* w = Find(window);
    if (w == nullptr) {
      return;
    }
    // The page has no desktop to minimise to; the window stays on it.
    w->shown = how != NativeShow::Hide;
    fit = w->params.owner == 0;
    if (w->shown) {
      // A window shown comes to the top, as a dialog does over the game.
      order_.erase(std::remove(order_.begin(), order_.end(), window), order_.end());
      order_.push_back(window);
    }
  }
  if (fit) {
    FitCanvas();
  }
  Compose();
}

void WebBackend::SetNativeWindowTitle(NativeWindowId window, const std::string& utf8) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    Window* w = Find(window);
    if (w == nullptr || w->params.owner != 0) {
      return;
    }
    w->params.title = utf8;
  }
  MAIN_THREAD_EM_ASM({ document.title = UTF8ToString($0); }, utf8.c_str());
}

void WebBackend::SetNativeWindowRect(NativeWindowId window, int32_t x, int32_t y, int32_t width,
                                     int32_t height) {
  bool fit = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    Window* w = Find(window);
    if (w == nullptr) {
      return;
    }
    w->params.x = x;
    w->params.y = y;
    fit = w->params.owner == 0 && (w->params.width != width || w->params.height != height);
    w->params.width = width;
    w->params.height = height;
  }
  if (fit) {
    FitCanvas();
  }
}

void WebBackend::GetNativeWindowRect(NativeWindowId window, int32_t* x, int32_t* y, int32_t* width,
                                     int32_t* height) {
  const std::lock_guard<std::mutex> lock(mutex_);
  Window* w = Find(window);
  if (w == nullptr) {
    *x = *y = *width = *height = 0;
    return;
  }
  *x = w->params.x;
  *y = w->params.y;
  *width = w->params.width;
  *height = w->params.height;
}

void WebBackend::SetNativeWindowFullscreen(NativeWindowId, bool fullscreen) {
  // The page's fullscreen shows the canvas alone on the screen, at the largest whole multiple
  // that fits; the game's picture keeps its size. The browser grants it only shortly after a
  // click or key, which the menu command always follows.
  MAIN_THREAD_ASYNC_EM_ASM(
      {
        const stage = document.getElementById('canvas').parentElement;
        if ($0 && !document.fullscreenElement) {
          stage.requestFullscreen().catch(function(){});
        } else if (!$0 && document.fullscreenElement) {
          document.exitFullscreen().catch(function(){});
        }
      },
      fullscreen);
}

void WebBackend::FocusNativeWindow(NativeWindowId window) {
  const std::lock_guard<std::mutex> lock(mutex_);
  focus_ = window;
}

void WebBackend::PresentNativeWindow(NativeWindowId window, const WindowImage& image) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    Window* w = Find(window);
    if (w == nullptr || image.width <= 0 || image.height <= 0) {
      return;
    }
    w->width = image.width;
    w->height = image.height;
    w->pixels.assign(static_cast<size_t>(image.width) * image.height, image.background);
    for (int32_t i = 0; i < image.layerCount; ++i) {
      const PixelLayer& layer = image.layers[i];
      if (layer.pixels == nullptr || layer.width <= 0 || layer.height <= 0 || layer.dstWidth <= 0 ||
          layer.dstHeight <= 0) {
        continue;
      }
      // Nearest pixel, as the desktop's renderer scales.
      const int32_t x0 = std::max(0, layer.dstX);
      const int32_t y0 = std::max(0, layer.dstY);
      const int32_t x1 = std::min(image.width, layer.dstX + layer.dstWidth);
      const int32_t y1 = std::min(image.height, layer.dstY + layer.dstHeight);
      for (int32_t y = y0; y < y1; ++y) {
        const int64_t sy = int64_t{y - layer.dstY} * layer.height / layer.dstHeight;
        const uint32_t* src = layer.pixels + sy * layer.stride;
        uint32_t* dst = w->pixels.data() + static_cast<size_t>(y) * image.width;
        for (int32_t x = x0; x < x1; ++x) {
          const int64_t sx = int64_t{x - layer.dstX} * layer.width / layer.dstWidth;
          dst[x] = src[sx];
        }
      }
    }
  }
  Compose();
}

// Every shown window into the canvas, in order, placed as on the screen, then the whole picture
// to the page.
void WebBackend::Compose() {
  bool resized = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (MainWindow() == 0) {
      return;
    }
    const Desk desk = ShownDesk();
    resized = desk.width != canvasWidth_ || desk.height != canvasHeight_;
    canvasWidth_ = desk.width;
    canvasHeight_ = desk.height;
    canvas_.assign(static_cast<size_t>(canvasWidth_) * static_cast<size_t>(canvasHeight_),
                   0xFF000000u);
    for (NativeWindowId id : order_) {
      const Window& w = windows_.at(id);
      if (!w.shown || w.pixels.empty()) {
        continue;
      }
      const int32_t left = w.params.x - desk.left;
      const int32_t top = w.params.y - desk.top;
      for (int32_t y = std::max(0, -top); y < w.height && top + y < canvasHeight_; ++y) {
        const uint32_t* src = w.pixels.data() + static_cast<size_t>(y) * w.width;
        uint32_t* dst = canvas_.data() + static_cast<size_t>(top + y) * canvasWidth_;
        for (int32_t x = std::max(0, -left); x < w.width && left + x < canvasWidth_; ++x) {
          // 0x00RRGGBB to the page's bytes R, G, B, A.
          const uint32_t c = src[x];
          dst[left + x] = 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
        }
      }
    }
  }
  // Waits for the page to draw, so the picture is not changed under it.
  MAIN_THREAD_EM_ASM(
      {
        const canvas = document.getElementById('canvas');
        if (canvas.width != $1 || canvas.height != $2) {
          canvas.width = $1;
          canvas.height = $2;
        }
        // One picture buffer for as long as the size stays: the page copies into it, since
        // the game's memory is shared and the canvas takes none of that.
        let image = Module.pvImage;
        if (!image || image.width != $1 || image.height != $2) {
          image = Module.pvImage = new ImageData($1, $2);
          Module.pvContext = canvas.getContext('2d');
        }
        image.data.set(HEAPU8.subarray($0, $0 + $1 * $2 * 4));
        Module.pvContext.putImageData(image, 0, 0);
        if (Module.pvOnFrame) {
          Module.pvOnFrame();
        }
      },
      canvas_.data(), canvasWidth_, canvasHeight_);
  if (resized) {
    FitCanvas();
  }
}

NativeWindowId WebBackend::WindowAt(int32_t* x, int32_t* y) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const NativeWindowId main = MainWindow();
  if (main == 0) {
    return 0;
  }
  const Desk desk = ShownDesk();
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
    const Window& w = windows_.at(*it);
    if (!w.shown && *it != main) {
      continue;
    }
    const int32_t left = w.params.x - desk.left;
    const int32_t top = w.params.y - desk.top;
    if ((*x >= left && *y >= top && *x < left + w.params.width && *y < top + w.params.height) ||
        *it == main) {
      *x -= left;
      *y -= top;
      return *it;
    }
  }
  return main;
}

void WebBackend::SetCursorShape(CursorShape shape) {
  static constexpr const char* kCursors[] = {
      "default", "nesw-resize", "ns-resize", "nwse-resize", "ew-resize",
      "move",    "wait",        "text",      "not-allowed", "pointer"};
  MAIN_THREAD_ASYNC_EM_ASM({ document.getElementById('canvas').style.cursor = UTF8ToString($0); },
                           kCursors[static_cast<int>(shape)]);
}

void WebBackend::Push(BackendEvent event) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (event.window == 0) {
      event.window = focus_ != 0 && windows_.count(focus_) != 0 ? focus_ : MainWindow();
      if (event.type == BackendEventType::KeyDown || event.type == BackendEventType::KeyUp) {
        // Keys go to the window on top: the dialog while it is open, else the game.
        for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
          if (windows_.at(*it).shown) {
            event.window = *it;
            break;
          }
        }
      }
    }
    events_.push_back(event);
  }
  arrived_.notify_one();
}

void WebBackend::PushClose() {
  BackendEvent event;
  event.type = BackendEventType::Close;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    event.window = MainWindow();
  }
  Push(event);
}

bool WebBackend::PollEvent(BackendEvent* event) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (events_.empty()) {
    return false;
  }
  *event = events_.front();
  events_.pop_front();
  // The page's clock is not the worker's; the event is stamped as it is taken.
  event->time = static_cast<uint32_t>(static_cast<uint64_t>(emscripten_get_now()));
  return true;
}

void WebBackend::WaitForEvent(uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto ready = [this] { return !events_.empty() || woken_; };
  if (timeoutMs == kWaitForever) {
    arrived_.wait(lock, ready);
  } else {
    arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
  }
  woken_ = false;
}

void WebBackend::WakeWaiter() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    woken_ = true;
  }
  arrived_.notify_one();
}

uint32_t WebBackend::Milliseconds() {
  return static_cast<uint32_t>(static_cast<uint64_t>(emscripten_get_now()));
}

void WebBackend::Sleep(uint32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A pad of the page's standard layout as the desktop's joystick: the left stick and the
// d-pad move, the south button is the first button (the power hit) and the east one the
// second. The page's touch controls of a side are that side's pad too, so they play whatever
// keys the players have chosen and replay as any pad does.
bool WebBackend::GetJoystick(int32_t id, JoystickState* state) {
  int32_t read[4] = {};
  const int32_t found = MAIN_THREAD_EM_ASM_INT(
      {
        // The page's touch controls of this side (touch.js), held with the pad's own.
        const touch = Module.pvTouchPad ? Module.pvTouchPad($0) : null;
        // Asking for the pads starts the browser polling them; until one has shown itself
        // (the browser tells of a pad at its first press) there is nothing to ask.
        const pads = Module.pvPadSeen && navigator.getGamepads ? navigator.getGamepads() : [];
        const pad = pads[$0] && pads[$0].connected ? pads[$0] : null;
        if (!pad && !touch) {
          return 0;
        }
        const axes = pad ? pad.axes : [];
        const held = pad ? pad.buttons : [];
        const pressed = function(i) {
          return held.length > i && held[i].pressed;
        };
        let x = axes.length > 0 ? axes[0] : 0;
        let y = axes.length > 1 ? axes[1] : 0;
        if (touch) {
          x = touch.x || x;
          y = touch.y || y;
        }
        if (pad && pad.mapping == 'standard') {
          if (pressed(14))
            x = -1;
          if (pressed(15))
            x = 1;
          if (pressed(12))
            y = -1;
          if (pressed(13))
            y = 1;
        }
        let buttons = 0;
        for (let i = 0; i < Math.min(held.length, 12); ++i) {
          if (pressed(i))
            buttons |= 1 << i;
        }
        const count = Math.max(Math.min(held.length, 12), touch ? 2 : 0);
        if (touch)
          buttons |= touch.buttons;
        const axis = function(v) {
          return Math.max(0, Math.min(65535, Math.round((v + 1) * 32767.5)));
        };
        HEAP32[($1 >> 2) + 0] = axis(x);
        HEAP32[($1 >> 2) + 1] = axis(y);
        HEAP32[($1 >> 2) + 2] = buttons;
        HEAP32[($1 >> 2) + 3] = count;
        return 1;
      },
      id, read);
  if (found == 0) {
    return false;
  }
  state->connected = true;
  state->x = static_cast<uint32_t>(read[0]);
  state->y = static_cast<uint32_t>(read[1]);
  state->buttons = static_cast<uint32_t>(read[2]);
  state->buttonCount = read[3];
  state->axisCount = 2;
  std::snprintf(state->name, sizeof state->name, "%s", "Gamepad");
  return true;
}

int32_t WebBackend::TouchPoints() {
  return MAIN_THREAD_EM_ASM_INT({ return Module.pvTouchPoints ? Module.pvTouchPoints() : 0; });
}

bool WebBackend::OpenAudio(const AudioFormat& wanted, AudioCallback callback, void* user,
                           AudioFormat* got) {
  if (audioRunning_ || callback == nullptr || wanted.channels <= 0 || wanted.rate <= 0) {
    return false;
  }
  ring_.assign(static_cast<size_t>(kRingFrames) * 2, 0.0f);
  ringPositions_[0] = 0;
  ringPositions_[1] = 0;
  // The page's audio context plays at the machine's own rate; the worklet takes frames from
  // the ring, and the page starts the context at the first click or key, as browsers ask.
  const int32_t rate = MAIN_THREAD_EM_ASM_INT({ return Module.pvOpenAudio($0, $1, $2); },
                                              ring_.data(), ringPositions_, kRingFrames);
  if (rate <= 0) {
    return false;
  }
  audioCallback_ = callback;
  audioUser_ = user;
  ringAhead_ = std::clamp(rate * kAheadMs / 1000 / kChunkFrames * kChunkFrames, kChunkFrames * 2,
                          kRingFrames - kChunkFrames);
  if (got != nullptr) {
    got->rate = rate;
    got->channels = 2;
    got->frames = kChunkFrames;
  }
  audioRunning_ = true;
  audioThread_ = std::thread(&WebBackend::RunAudio, this);
  return true;
}

// Keeps the ring filled ahead of the page's reader, a chunk at a time.
void WebBackend::RunAudio() {
  std::vector<float> chunk(static_cast<size_t>(kChunkFrames) * 2);
  while (audioRunning_) {
    {
      std::unique_lock<std::mutex> lock(audioMutex_);
      audioWake_.wait(lock, [this] { return !audioResting_ || !audioRunning_; });
    }
    const uint32_t written = ringPositions_[0].load();
    const uint32_t read = ringPositions_[1].load();
    if (written - read + kChunkFrames > static_cast<uint32_t>(ringAhead_)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
      continue;
    }
    std::fill(chunk.begin(), chunk.end(), 0.0f);
    audioCallback_(audioUser_, chunk.data(), kChunkFrames);
    for (int32_t i = 0; i < kChunkFrames; ++i) {
      const size_t at = static_cast<size_t>((written + static_cast<uint32_t>(i)) % kRingFrames) * 2;
      ring_[at] = chunk[static_cast<size_t>(i) * 2];
      ring_[at + 1] = chunk[static_cast<size_t>(i) * 2 + 1];
    }
    ringPositions_[0].store(written + kChunkFrames);
  }
}

void WebBackend::RestAudio(bool resting) {
  {
    const std::lock_guard<std::mutex> lock(audioMutex_);
    audioResting_ = resting;
  }
  audioWake_.notify_all();
}

void WebBackend::CloseAudio() {
  if (!audioRunning_) {
    return;
  }
  {
    const std::lock_guard<std::mutex> lock(audioMutex_);
    audioRunning_ = false;
  }
  audioWake_.notify_all();
  audioThread_.join();
  MAIN_THREAD_EM_ASM({ Module.pvCloseAudio(); });
}

}  // namespace

// The page's "end the game" button: the main window's close box, as on the desktop.
extern "C" EMSCRIPTEN_KEEPALIVE void pv_web_close() {
  if (gBackend != nullptr) {
    gBackend->PushClose();
  }
}

// The page is hidden (1) or shown again (0).
extern "C" EMSCRIPTEN_KEEPALIVE void pv_web_audio_rest(int resting) {
  if (gBackend != nullptr) {
    gBackend->RestAudio(resting != 0);
  }
}

std::unique_ptr<Backend> CreateWebBackend() {
  return std::make_unique<WebBackend>();
}

}  // namespace platform
