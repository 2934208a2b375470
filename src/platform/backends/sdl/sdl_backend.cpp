// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/backends/sdl/sdl_backend.h"

#include <SDL.h>
#include <signal.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/backends/sdl/sdl_keys.h"
#include "platform/backends/sdl/sdl_x11.h"

namespace platform {
namespace {

constexpr uint32_t kGlRenderer = 0x1F01;  // GL_RENDERER

bool EnvironmentSet(const char* name) {
  const char* value = SDL_getenv(name);
  return value != nullptr && value[0] != '\0';
}

int RenderDriverIndex(const char* name) {
  const int count = SDL_GetNumRenderDrivers();
  for (int i = 0; i < count; ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, name) == 0) {
      return i;
    }
  }
  return -1;
}

// The GL renderer string of the context the renderer just made current, empty when there is
// none (a renderer that is not GL).
std::string CurrentGlRenderer() {
  if (SDL_GL_GetCurrentContext() == nullptr) {
    return {};
  }
  using GetString = const unsigned char* (*)(uint32_t);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* text = getString != nullptr ? getString(kGlRenderer) : nullptr;
  return text != nullptr ? reinterpret_cast<const char*>(text) : std::string();
}

bool IsSoftwareRasteriser(const std::string& glRenderer) {
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    if (glRenderer.find(name) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// ALSA reports a missing sound card on standard error; a game without sound stays quiet.
extern "C" void QuietAlsaError(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsa() {
  void* alsa = SDL_LoadObject("libasound.so.2");
  if (alsa == nullptr) {
    return;
  }
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  auto set = reinterpret_cast<SetHandler>(SDL_LoadFunction(alsa, "snd_lib_error_set_handler"));
  if (set != nullptr) {
    set(&QuietAlsaError);
  }
  // Stays loaded: the handler must outlive every ALSA call.
}

uint32_t HeldButtons(uint32_t sdlState) {
  uint32_t buttons = 0;
  if (sdlState & SDL_BUTTON_LMASK)
    buttons |= 1u;
  if (sdlState & SDL_BUTTON_RMASK)
    buttons |= 2u;
  if (sdlState & SDL_BUTTON_MMASK)
    buttons |= 4u;
  return buttons;
}

void SetModifiers(uint16_t mod, BackendEvent* out) {
  out->shift = (mod & KMOD_SHIFT) != 0;
  out->control = (mod & KMOD_CTRL) != 0;
  out->alt = (mod & KMOD_ALT) != 0;
}

// The terminal closing (SIGHUP) ends the game as SIGTERM does. SDL turns SIGTERM into its quit
// event, so the hang-up is handed on as a SIGTERM of our own.
extern "C" void HandOnHangUp(int) {
  raise(SIGTERM);
}

struct sigaction gHangUpBefore;
bool gHangUpTaken = false;

void TakeHangUp() {
  struct sigaction term {};
  struct sigaction hangUp {};
  if (sigaction(SIGTERM, nullptr, &term) != 0 || term.sa_handler == SIG_DFL ||
      term.sa_handler == SIG_IGN || sigaction(SIGHUP, nullptr, &hangUp) != 0 ||
      hangUp.sa_handler != SIG_DFL) {
    return;  // SIGTERM is not SDL's to answer, or SIGHUP is ignored (nohup) or handled already
  }
  gHangUpBefore = hangUp;
  hangUp.sa_handler = &HandOnHangUp;
  sigemptyset(&hangUp.sa_mask);
  hangUp.sa_flags = 0;
  gHangUpTaken = sigaction(SIGHUP, &hangUp, nullptr) == 0;
}

void GiveBackHangUp() {
  if (gHangUpTaken) {
    sigaction(SIGHUP, &gHangUpBefore, nullptr);
    gHangUpTaken = false;
  }
}

}  // namespace

std::unique_ptr<Backend> CreateSdlBackend(std::string* error) {
  SDL_SetHint(SDL_HINT_APP_NAME, "Puffin Volley");
  // The main window's close box is the game's to answer; only signals and the session end
  // ask the program to quit.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // A click into the main window while the key-help dialog has the focus still acts.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // A game in a window leaves the compositor and the screen saver alone.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // Joysticks answer whichever window has the focus, as the joystick services always have.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  if (!EnvironmentSet("SDL_VIDEODRIVER")) {
    // A desktop or nothing: without one SDL would fall back to a video driver with no screen
    // at all and the game would run unseen. Wayland only where a Wayland session says so, so
    // its library does not complain on X11 and text consoles.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, EnvironmentSet("WAYLAND_DISPLAY") ? "x11,wayland" : "x11");
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error != nullptr) {
      if (EnvironmentSet("SDL_VIDEODRIVER")) {
        // The player chose the driver: that choice, not the display, is what failed.
        *error = std::string("cannot start the video driver \"") + SDL_getenv("SDL_VIDEODRIVER") +
                 "\" named by SDL_VIDEODRIVER: " + SDL_GetError();
      } else if (EnvironmentSet("DISPLAY")) {
        *error = std::string("cannot open the display ") + SDL_getenv("DISPLAY");
      } else if (EnvironmentSet("WAYLAND_DISPLAY")) {
        *error = std::string("cannot open the display: ") + SDL_GetError();
      } else {
        *error = "no display (DISPLAY is not set)";
      }
    }
    return nullptr;
  }
  HandleX11ErrorsQuietly(&DisplayLost);
  TakeHangUp();
  return std::make_unique<SdlBackend>();
}

void StartSdlPadsAfterFirstPicture(Backend& backend) {
  auto* sdl = dynamic_cast<SdlBackend*>(&backend);
  if (sdl != nullptr) {
    sdl->StartPadsAfterFirstPicture();
  }
}

std::string SdlRendererName(Backend& backend) {
  auto* sdl = dynamic_cast<SdlBackend*>(&backend);
  return sdl != nullptr ? sdl->RendererName() : std::string();
}

SdlBackend::SdlBackend() {
  // No text entry anywhere in the game: keys arrive as key events only.
  SDL_StopTextInput();
  SDL_EventState(SDL_TEXTINPUT, SDL_DISABLE);
  SDL_EventState(SDL_TEXTEDITING, SDL_DISABLE);
  const uint32_t wake = SDL_RegisterEvents(1);
  wakeEvent_ = wake != static_cast<uint32_t>(-1) ? wake : static_cast<uint32_t>(SDL_USEREVENT);
}

SdlBackend::~SdlBackend() {
  CloseAudio();
  for (auto& [id, window] : windows_) {
    DestroyTextures(window);
    if (window.renderer != nullptr) {
      SDL_DestroyRenderer(window.renderer);
    }
    SDL_DestroyWindow(window.sdl);
  }
  windows_.clear();
  for (SDL_Cursor*& cursor : cursors_) {
    if (cursor != nullptr) {
      SDL_FreeCursor(cursor);
      cursor = nullptr;
    }
  }
  for (PadSlot& pad : pads_) {
    pad.Close();
  }
  SDL_Quit();
  GiveBackHangUp();
}

void SdlBackend::GetScreenSize(int32_t* width, int32_t* height) {
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
    mode.w = 640;
    mode.h = 480;
  }
  *width = mode.w;
  *height = mode.h;
}

SdlBackend::Window* SdlBackend::Find(NativeWindowId window) {
  auto it = windows_.find(window);
  return it != windows_.end() ? &it->second : nullptr;
}

NativeWindowId SdlBackend::CreateNativeWindow(const NativeWindowParams& params) {
  uint32_t flags = SDL_WINDOW_HIDDEN;
  if (params.resizable) {
    flags |= SDL_WINDOW_RESIZABLE;
  }
  Window* owner = params.owner != 0 ? Find(params.owner) : nullptr;
  if (owner != nullptr) {
    flags |= SDL_WINDOW_UTILITY;
  }
  SDL_Window* sdl = SDL_CreateWindow(params.title.c_str(), params.x, params.y,
                                     std::max(params.width, 1), std::max(params.height, 1), flags);
  if (sdl == nullptr) {
    return 0;
  }
  if (owner != nullptr) {
    // Transient for its owner: kept above it, while the owner goes on taking input.
    SDL_SetWindowModalFor(sdl, owner->sdl);
  }
  SDL_Renderer* renderer = CreateRenderer(sdl);
  if (renderer == nullptr) {
    SDL_DestroyWindow(sdl);
    return 0;
  }
  const NativeWindowId id = SDL_GetWindowID(sdl);
  windows_[id] = Window{sdl, renderer, {}};
  return id;
}

void SdlBackend::ChooseRenderer(SDL_Window* window) {
  if (EnvironmentSet("SDL_RENDER_DRIVER")) {
    // The user's choice wins; SDL reads it when the renderer is made.
    const char* driver = SDL_getenv("SDL_RENDER_DRIVER");
    if (std::strcmp(driver, "software") == 0) {
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    rendererChoice_ = RendererChoice::Default;
    return;
  }
  const char* video = SDL_GetCurrentVideoDriver();
  if (video == nullptr || std::strcmp(video, "x11") != 0) {
    rendererChoice_ = RendererChoice::Default;
    return;
  }
  rendererChoice_ =
      X11ServerMayHaveGpu(window) ? RendererChoice::Accelerated : RendererChoice::Software;
}

SDL_Renderer* SdlBackend::CreateRenderer(SDL_Window* window) {
  if (rendererChoice_ == RendererChoice::Undecided) {
    ChooseRenderer(window);
  }
  SDL_Renderer* renderer = nullptr;
  if (rendererChoice_ == RendererChoice::Accelerated) {
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (renderer != nullptr && IsSoftwareRasteriser(CurrentGlRenderer())) {
      // GL runs, but on the processor: the plain framebuffer costs a tenth of that.
      SDL_DestroyRenderer(renderer);
      renderer = nullptr;
    }
    if (renderer == nullptr) {
      rendererChoice_ = RendererChoice::Software;
    }
  } else if (rendererChoice_ == RendererChoice::Default) {
    renderer = SDL_CreateRenderer(window, -1, 0);
  }
  if (renderer == nullptr) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer = SDL_CreateRenderer(window, RenderDriverIndex("software"), 0);
  }
  if (renderer != nullptr && rendererName_.empty()) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
      rendererName_ = info.name;
    }
  }
  return renderer;
}

void SdlBackend::DestroyTextures(Window& window) {
  for (LayerTexture& layer : window.layers) {
    if (layer.texture != nullptr) {
      SDL_DestroyTexture(layer.texture);
    }
  }
  window.layers.clear();
}

void SdlBackend::DestroyNativeWindow(NativeWindowId id) {
  Window* window = Find(id);
  if (window == nullptr) {
    return;
  }
  DestroyTextures(*window);
  SDL_DestroyRenderer(window->renderer);
  SDL_DestroyWindow(window->sdl);
  windows_.erase(id);
}

void SdlBackend::ShowNativeWindow(NativeWindowId id, NativeShow how) {
  Window* window = Find(id);
  if (window == nullptr) {
    return;
  }
  switch (how) {
    case NativeShow::Hide:
      SDL_HideWindow(window->sdl);
      break;
    case NativeShow::Show:
      SDL_ShowWindow(window->sdl);
      break;
    case NativeShow::Minimize:
      SDL_MinimizeWindow(window->sdl);
      break;
    case NativeShow::Maximize:
      SDL_MaximizeWindow(window->sdl);
      break;
    case NativeShow::Restore:
      SDL_RestoreWindow(window->sdl);
      break;
  }
}

void SdlBackend::SetNativeWindowTitle(NativeWindowId id, const std::string& utf8) {
  if (Window* window = Find(id)) {
    SDL_SetWindowTitle(window->sdl, utf8.c_str());
    X11SetUtf8Name(window->sdl, utf8);
  }
}

namespace {

// The window manager's frame above and left of the window: a place means the frame's corner,
// as a window manager places a new window, so a window put back where it was read stays there.
// Nothing without a window manager, or before it has framed the window.
void FrameSize(SDL_Window* window, int* top, int* left) {
  if (SDL_GetWindowBordersSize(window, top, left, nullptr, nullptr) != 0) {
    *top = 0;
    *left = 0;
  }
}

}  // namespace

void SdlBackend::SetNativeWindowRect(NativeWindowId id, int32_t x, int32_t y, int32_t width,
                                     int32_t height) {
  if (Window* window = Find(id)) {
    int top = 0, left = 0;
    FrameSize(window->sdl, &top, &left);
    SDL_SetWindowPosition(window->sdl, x + left, y + top);
    SDL_SetWindowSize(window->sdl, std::max(width, 1), std::max(height, 1));
  }
}

void SdlBackend::GetNativeWindowRect(NativeWindowId id, int32_t* x, int32_t* y, int32_t* width,
                                     int32_t* height) {
  int wx = 0, wy = 0, ww = 0, wh = 0;
  if (Window* window = Find(id)) {
    SDL_GetWindowPosition(window->sdl, &wx, &wy);
    SDL_GetWindowSize(window->sdl, &ww, &wh);
    int top = 0, left = 0;
    FrameSize(window->sdl, &top, &left);
    wx -= left;
    wy -= top;
  }
  *x = wx;
  *y = wy;
  *width = ww;
  *height = wh;
}

bool SdlBackend::IsNativeWindowMaximized(NativeWindowId id) {
  Window* window = Find(id);
  return window != nullptr && (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MAXIMIZED) != 0;
}

void SdlBackend::SetNativeWindowFullscreen(NativeWindowId id, bool fullscreen) {
  Window* window = Find(id);
  if (window == nullptr) {
    return;
  }
  if (window->coversScreen) {
    if (!fullscreen) {
      window->coversScreen = false;
      SDL_SetWindowPosition(window->sdl, window->windowedX, window->windowedY);
      SDL_SetWindowSize(window->sdl, window->windowedWidth, window->windowedHeight);
    }
    return;
  }
  if (fullscreen && X11WithoutWindowManager(window->sdl)) {
    // Nobody would answer the request: the window, which has no frame there anyway, covers the
    // screen itself.
    SDL_Rect screen;
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window->sdl), 0), &screen) != 0) {
      return;
    }
    SDL_GetWindowPosition(window->sdl, &window->windowedX, &window->windowedY);
    SDL_GetWindowSize(window->sdl, &window->windowedWidth, &window->windowedHeight);
    window->coversScreen = true;
    SDL_SetWindowPosition(window->sdl, screen.x, screen.y);
    SDL_SetWindowSize(window->sdl, screen.w, screen.h);
    SDL_RaiseWindow(window->sdl);
    return;
  }
  // The desktop's own resolution: no mode change, and the scaling stays ours.
  SDL_SetWindowFullscreen(window->sdl, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool SdlBackend::IsNativeWindowMinimized(NativeWindowId id) {
  Window* window = Find(id);
  return window != nullptr && (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MINIMIZED) != 0;
}

void SdlBackend::SetNativeWindowIcon(NativeWindowId id, const uint32_t* argb, int32_t width,
                                     int32_t height) {
  Window* window = Find(id);
  if (window == nullptr || argb == nullptr || width <= 0 || height <= 0) {
    return;
  }
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), width, height,
                                                         32, width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (icon != nullptr) {
    SDL_SetWindowIcon(window->sdl, icon);
    SDL_FreeSurface(icon);
  }
}

void SdlBackend::FocusNativeWindow(NativeWindowId id) {
  Window* window = Find(id);
  if (window == nullptr) {
    return;
  }
  SDL_RaiseWindow(window->sdl);
  const uint32_t flags = SDL_GetWindowFlags(window->sdl);
  // Asking for the focus of a window that is not on the screen is an X error.
  if ((flags & SDL_WINDOW_SHOWN) != 0 && (flags & SDL_WINDOW_MINIMIZED) == 0) {
    SDL_SetWindowInputFocus(window->sdl);
  }
}

void SdlBackend::PresentNativeWindow(NativeWindowId id, const WindowImage& image) {
  Window* window = Find(id);
  if (window == nullptr) {
    return;
  }
  SDL_Renderer* renderer = window->renderer;
  const int32_t layerCount = image.layers != nullptr ? std::max(image.layerCount, 0) : 0;
  if (window->layers.size() < static_cast<size_t>(layerCount)) {
    window->layers.resize(layerCount);
  }
  SDL_SetRenderDrawColor(renderer, (image.background >> 16) & 0xFF, (image.background >> 8) & 0xFF,
                         image.background & 0xFF, 0xFF);
  SDL_RenderClear(renderer);
  for (int32_t i = 0; i < layerCount; ++i) {
    const PixelLayer& layer = image.layers[i];
    if (layer.pixels == nullptr || layer.width <= 0 || layer.height <= 0 ||
        layer.stride < layer.width || layer.dstWidth <= 0 || layer.dstHeight <= 0) {
      continue;
    }
    LayerTexture& cached = window->layers[i];
    if (cached.texture == nullptr || cached.width != layer.width || cached.height != layer.height) {
      if (cached.texture != nullptr) {
        SDL_DestroyTexture(cached.texture);
      }
      cached = LayerTexture{};
      cached.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                         SDL_TEXTUREACCESS_STREAMING, layer.width, layer.height);
      if (cached.texture == nullptr) {
        continue;
      }
      SDL_SetTextureScaleMode(cached.texture, SDL_ScaleModeNearest);
      cached.width = layer.width;
      cached.height = layer.height;
    }
    // Version 0 says nothing about the pixels, so they are sent every time. The place counts
    // too: a menu panel that closes and another that opens in the same slot may share a size,
    // a reused buffer and a version number, but not where they stand.
    if (cached.pixels != layer.pixels || cached.version != layer.version || layer.version == 0 ||
        cached.dstX != layer.dstX || cached.dstY != layer.dstY) {
      SDL_UpdateTexture(cached.texture, nullptr, layer.pixels, layer.stride * 4);
      cached.pixels = layer.pixels;
      cached.version = layer.version;
      cached.dstX = layer.dstX;
      cached.dstY = layer.dstY;
    }
    const SDL_Rect dst{layer.dstX, layer.dstY, layer.dstWidth, layer.dstHeight};
    SDL_RenderCopy(renderer, cached.texture, nullptr, &dst);
  }
  SDL_RenderPresent(renderer);
  pictureShown_ = true;
}

void SdlBackend::SetCursorShape(CursorShape shape) {
  static constexpr SDL_SystemCursor kSystem[] = {
      SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_SIZENESW, SDL_SYSTEM_CURSOR_SIZENS,
      SDL_SYSTEM_CURSOR_SIZENWSE, SDL_SYSTEM_CURSOR_SIZEWE,   SDL_SYSTEM_CURSOR_SIZEALL,
      SDL_SYSTEM_CURSOR_WAIT,     SDL_SYSTEM_CURSOR_IBEAM,    SDL_SYSTEM_CURSOR_NO,
      SDL_SYSTEM_CURSOR_HAND};
  const int32_t index = static_cast<int32_t>(shape);
  if (index < 0 || index >= static_cast<int32_t>(std::size(kSystem)) || index == currentCursor_) {
    return;
  }
  if (cursors_[index] == nullptr) {
    cursors_[index] = SDL_CreateSystemCursor(kSystem[index]);
  }
  if (cursors_[index] != nullptr) {
    SDL_SetCursor(cursors_[index]);
    currentCursor_ = index;
  }
}

bool SdlBackend::Translate(const SDL_Event& in, BackendEvent* out) {
  *out = BackendEvent{};
  out->time = in.common.timestamp;
  switch (in.type) {
    case SDL_QUIT:
      out->type = BackendEventType::Quit;
      return true;
    case SDL_WINDOWEVENT: {
      out->window = in.window.windowID;
      switch (in.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          out->type = BackendEventType::Close;
          return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          out->type = BackendEventType::Resized;
          out->x = in.window.data1;
          out->y = in.window.data2;
          return true;
        case SDL_WINDOWEVENT_MOVED:
          out->type = BackendEventType::Moved;
          out->x = in.window.data1;
          out->y = in.window.data2;
          return true;
        case SDL_WINDOWEVENT_EXPOSED:
          out->type = BackendEventType::Exposed;
          return true;
        case SDL_WINDOWEVENT_MINIMIZED:
          out->type = BackendEventType::Minimized;
          return true;
        case SDL_WINDOWEVENT_MAXIMIZED:
          out->type = BackendEventType::Maximized;
          return true;
        case SDL_WINDOWEVENT_RESTORED:
          out->type = BackendEventType::Restored;
          return true;
        case SDL_WINDOWEVENT_SHOWN:
          out->type = BackendEventType::Shown;
          return true;
        case SDL_WINDOWEVENT_HIDDEN:
          out->type = BackendEventType::Hidden;
          return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          out->type = BackendEventType::FocusGained;
          return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          out->type = BackendEventType::FocusLost;
          return true;
        case SDL_WINDOWEVENT_LEAVE:
          out->type = BackendEventType::MouseLeave;
          return true;
        default:
          return false;
      }
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const TranslatedKey key = TranslateSdlKey(in.key.keysym.scancode, in.key.keysym.sym);
      if (key.vk == 0) {
        return false;
      }
      out->type = in.type == SDL_KEYDOWN ? BackendEventType::KeyDown : BackendEventType::KeyUp;
      out->window = in.key.windowID;
      out->vk = key.vk;
      out->scanCode = key.scanCode;
      out->extended = key.extended;
      out->repeat = in.key.repeat != 0;
      SetModifiers(in.key.keysym.mod, out);
      return true;
    }
    case SDL_MOUSEMOTION:
      if (in.motion.which == SDL_TOUCH_MOUSEID) {
        return false;
      }
      out->type = BackendEventType::MouseMove;
      out->window = in.motion.windowID;
      out->x = in.motion.x;
      out->y = in.motion.y;
      out->buttons = HeldButtons(in.motion.state);
      SetModifiers(SDL_GetModState(), out);
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (in.button.which == SDL_TOUCH_MOUSEID || in.button.button > SDL_BUTTON_RIGHT) {
        return false;
      }
      out->type =
          in.type == SDL_MOUSEBUTTONDOWN ? BackendEventType::MouseDown : BackendEventType::MouseUp;
      out->window = in.button.windowID;
      out->x = in.button.x;
      out->y = in.button.y;
      out->button = in.button.button;  // SDL counts 1 left, 2 middle, 3 right, as we do
      out->clicks = in.button.clicks;
      out->buttons = HeldButtons(SDL_GetMouseState(nullptr, nullptr));
      SetModifiers(SDL_GetModState(), out);
      return true;
    case SDL_MOUSEWHEEL: {
      int32_t steps = in.wheel.y;
      if (in.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
        steps = -steps;
      }
      if (steps == 0) {
        return false;
      }
      out->type = BackendEventType::MouseWheel;
      out->window = in.wheel.windowID;
      out->wheel = steps > 0 ? 1 : -1;
      SDL_GetMouseState(&out->x, &out->y);
      SetModifiers(SDL_GetModState(), out);
      return true;
    }
    default:
      return false;
  }
}

bool SdlBackend::PollEvent(BackendEvent* event) {
  SDL_Event in;
  while (SDL_PollEvent(&in) != 0) {
    if (restEvent_ != 0 && in.type == restEvent_) {
      CloseRestingAudio();
      continue;
    }
    if (in.type == wakeEvent_) {
      continue;
    }
    if (Translate(in, event)) {
      return true;
    }
  }
  return false;
}

void SdlBackend::WaitForEvent(uint32_t timeoutMs) {
  if (timeoutMs == kWaitForever) {
    SDL_WaitEvent(nullptr);
    return;
  }
  // A null event leaves what arrived in the queue for PollEvent.
  SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<uint32_t>(timeoutMs, INT_MAX)));
}

void SdlBackend::WakeWaiter() {
  SDL_Event event{};
  event.type = wakeEvent_;
  SDL_PushEvent(&event);
}

uint32_t SdlBackend::Milliseconds() {
  return SDL_GetTicks();
}

void SdlBackend::Sleep(uint32_t ms) {
  SDL_Delay(ms);
}

void SdlBackend::OpenJoysticks() {
  // Joystick events would make SDL's event wait poll every millisecond; the game asks for
  // positions instead, so they are read here on demand, and a pad plugged in is found here.
  SDL_JoystickEventState(SDL_IGNORE);
  SDL_GameControllerEventState(SDL_IGNORE);
  for (PadSlot& pad : pads_) {
    if (pad.IsOpen() && !pad.Attached()) {
      pad.Close();  // pulled out: its slot is free for the next pad
    }
  }
  const int count = SDL_NumJoysticks();
  for (int device = 0; device < count; ++device) {
    const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(device);
    bool taken = false;
    for (const PadSlot& pad : pads_) {
      taken = taken || (pad.IsOpen() && pad.InstanceId() == instance);
    }
    if (taken) {
      continue;
    }
    for (PadSlot& pad : pads_) {
      if (!pad.IsOpen()) {
        pad.Open(device);
        break;
      }
    }
  }
}

bool SdlBackend::GetJoystick(int32_t id, JoystickState* state) {
  *state = JoystickState{};
  if (id < 0 || id > 1) {
    return false;
  }
  if (!joysticksStarted_) {
    if (padsAfterFirstPicture_ && !pictureShown_) {
      return false;
    }
    joysticksStarted_ = true;
    // The game-controller layer reads SDL's own mappings and SDL_GAMECONTROLLERCONFIG; the
    // player's file adds to them.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
      return false;
    }
    std::string error;
    if (!LoadPadMappings(PadMappingsPath(), &error)) {
      std::fprintf(stderr, "puffin-volley: %s; its pad mappings are not used\n", error.c_str());
    }
  }
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) {
    return false;
  }
  SDL_GameControllerUpdate();
  OpenJoysticks();
  if (!pads_[id].IsOpen()) {
    return false;
  }
  pads_[id].Read(state);
  return true;
}

void SdlBackend::AudioTrampoline(void* self, uint8_t* stream, int len) {
  auto* backend = static_cast<SdlBackend*>(self);
  std::memset(stream, 0, static_cast<size_t>(len));
  const int32_t frames = len / static_cast<int32_t>(sizeof(float) * backend->audioChannels_);
  // SDL hands the float stream it asked for as bytes, aligned for its format.
  // cppcheck-suppress invalidPointerCast
  backend->audioCallback_(backend->audioUser_, reinterpret_cast<float*>(stream), frames);
}

bool SdlBackend::OpenAudio(const AudioFormat& wanted, AudioCallback callback, void* user,
                           AudioFormat* got) {
  const std::lock_guard<std::mutex> lock(audioMutex_);
  if (audioDevice_ != 0 || audioClosedToRest_ || callback == nullptr || wanted.channels <= 0 ||
      wanted.rate <= 0 || wanted.frames <= 0) {
    return false;
  }
  if (!audioStarted_) {
    audioStarted_ = true;
    SilenceAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      return false;
    }
    restEvent_ = SDL_RegisterEvents(1);
    if (restEvent_ == static_cast<uint32_t>(-1)) {
      restEvent_ = 0;  // the device then never rests
    }
  }
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
    return false;
  }
  audioCallback_ = callback;
  audioUser_ = user;
  audioWanted_ = wanted;
  if (!OpenAudioDevice(&audioGot_)) {
    return false;
  }
  if (got != nullptr) {
    *got = audioGot_;
  }
  SDL_PauseAudioDevice(audioDevice_, 0);
  return true;
}

// Opens the device paused, as `audioWanted_` asks.
bool SdlBackend::OpenAudioDevice(AudioFormat* got) {
  SDL_AudioSpec want{};
  want.freq = audioWanted_.rate;
  want.format = AUDIO_F32SYS;
  want.channels = static_cast<uint8_t>(std::min(audioWanted_.channels, 8));
  want.samples = static_cast<uint16_t>(std::min(audioWanted_.frames, 32768));
  want.callback = &SdlBackend::AudioTrampoline;
  want.userdata = this;
  SDL_AudioSpec have{};
  audioChannels_ = want.channels;
  audioDevice_ = SDL_OpenAudioDevice(
      nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (audioDevice_ == 0) {
    return false;
  }
  got->rate = have.freq;
  got->channels = have.channels;
  got->frames = have.samples;
  return true;
}

// On the event thread, the only one besides a resume that touches the device to rest it. A
// resume from another thread either comes first, and the device plays on, or waits and opens
// it again.
void SdlBackend::CloseRestingAudio() {
  const std::lock_guard<std::mutex> lock(audioMutex_);
  if (audioRestPending_.exchange(false) && audioDevice_ != 0) {
    SDL_CloseAudioDevice(audioDevice_);
    audioDevice_ = 0;
    audioClosedToRest_ = true;
  }
}

// Pausing comes from inside the callback, which never touches the device: it only asks the
// event thread to close it, and plays silence until then. Resuming comes from the game's
// threads. Without a rest event the device plays silence on.
void SdlBackend::PauseAudio(bool paused) {
  if (paused) {
    if (restEvent_ != 0 && !audioRestPending_.exchange(true)) {
      SDL_Event event{};
      event.type = restEvent_;
      SDL_PushEvent(&event);
    }
    return;
  }
  const std::lock_guard<std::mutex> lock(audioMutex_);
  audioRestPending_ = false;
  if (audioClosedToRest_) {
    audioClosedToRest_ = false;
    AudioFormat again;
    if (!OpenAudioDevice(&again)) {
      return;  // the output went away meanwhile: the game plays on without sound
    }
    if (again.rate != audioGot_.rate || again.channels != audioGot_.channels) {
      // The mixer works in the format it was given; another one would play wrongly.
      SDL_CloseAudioDevice(audioDevice_);
      audioDevice_ = 0;
      return;
    }
  }
  if (audioDevice_ != 0) {
    SDL_PauseAudioDevice(audioDevice_, 0);
  }
}

void SdlBackend::CloseAudio() {
  const std::lock_guard<std::mutex> lock(audioMutex_);
  audioClosedToRest_ = false;
  audioRestPending_ = false;
  if (audioDevice_ != 0) {
    // Returns once the callback has finished its last call.
    SDL_CloseAudioDevice(audioDevice_);
    audioDevice_ = 0;
  }
}

}  // namespace platform
