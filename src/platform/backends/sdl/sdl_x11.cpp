// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/backends/sdl/sdl_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <unistd.h>

#include <cstring>

namespace platform {

// Mesa drives a GPU on X11 only through direct rendering (DRI2 or DRI3) and NVIDIA's driver
// announces itself with NV-GLX; a server with none of them (Xvfb, Xvnc, Xephyr) can only give a
// software rasteriser. One round trip, and no GL library is loaded to find out.
bool X11ServerMayHaveGpu(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    return true;
  }
  void* x11 = SDL_LoadObject("libX11.so.6");
  if (x11 == nullptr) {
    return true;
  }
  using ListExtensions = char** (*)(Display*, int*);
  using FreeExtensionList = int (*)(char**);
  auto list = reinterpret_cast<ListExtensions>(SDL_LoadFunction(x11, "XListExtensions"));
  auto release = reinterpret_cast<FreeExtensionList>(SDL_LoadFunction(x11, "XFreeExtensionList"));
  bool mayHaveGpu = true;
  if (list != nullptr && release != nullptr) {
    int count = 0;
    char** names = list(info.info.x11.display, &count);
    if (names != nullptr) {
      mayHaveGpu = false;
      for (int i = 0; i < count; ++i) {
        if (std::strcmp(names[i], "DRI3") == 0 || std::strcmp(names[i], "DRI2") == 0 ||
            std::strcmp(names[i], "NV-GLX") == 0) {
          mayHaveGpu = true;
        }
      }
      release(names);
    }
  }
  SDL_UnloadObject(x11);
  return mayHaveGpu;
}

// A window manager of the desktop conventions names its check window on the root window, and
// the check window names itself; a manager that has gone leaves a name of a window that is no
// more, which fails to read (the failure is ignored, see below).
bool X11WithoutWindowManager(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  void* x11 = SDL_LoadObject("libX11.so.6");
  if (x11 == nullptr) {
    return false;
  }
  using InternAtom = Atom (*)(Display*, const char*, Bool);
  using GetWindowProperty = int (*)(Display*, ::Window, Atom, long, long, Bool, Atom, Atom*, int*,
                                    unsigned long*, unsigned long*, unsigned char**);
  using Free = int (*)(void*);
  using DefaultRoot = ::Window (*)(Display*);
  auto intern = reinterpret_cast<InternAtom>(SDL_LoadFunction(x11, "XInternAtom"));
  auto get = reinterpret_cast<GetWindowProperty>(SDL_LoadFunction(x11, "XGetWindowProperty"));
  auto release = reinterpret_cast<Free>(SDL_LoadFunction(x11, "XFree"));
  auto root = reinterpret_cast<DefaultRoot>(SDL_LoadFunction(x11, "XDefaultRootWindow"));
  bool without = false;
  if (intern != nullptr && get != nullptr && release != nullptr && root != nullptr) {
    Display* display = info.info.x11.display;
    const Atom check = intern(display, "_NET_SUPPORTING_WM_CHECK", True);
    // The window a property names, 0 when it names none or cannot be read.
    const auto named = [&](::Window of) -> ::Window {
      Atom type = 0;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      ::Window result = 0;
      if (get(display, of, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
              Success &&
          type == XA_WINDOW && format == 32 && count == 1 && data != nullptr) {
        result = *reinterpret_cast<::Window*>(data);
      }
      if (data != nullptr) {
        release(data);
      }
      return result;
    };
    const ::Window manager = check != None ? named(root(display)) : 0;
    without = manager == 0 || named(manager) != manager;
  }
  SDL_UnloadObject(x11);
  return without;
}

void X11SetUtf8Name(SDL_Window* window, const std::string& utf8) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    return;
  }
  using InternAtom = Atom (*)(Display*, const char*, Bool);
  using ChangeProperty =
      int (*)(Display*, ::Window, Atom, Atom, int, int, const unsigned char*, int);
  using Flush = int (*)(Display*);
  // Loaded once and kept: a caption changes up to once a second online.
  static void* const x11 = SDL_LoadObject("libX11.so.6");
  if (x11 == nullptr) {
    return;
  }
  static const auto intern = reinterpret_cast<InternAtom>(SDL_LoadFunction(x11, "XInternAtom"));
  static const auto change =
      reinterpret_cast<ChangeProperty>(SDL_LoadFunction(x11, "XChangeProperty"));
  static const auto flush = reinterpret_cast<Flush>(SDL_LoadFunction(x11, "XFlush"));
  if (intern == nullptr || change == nullptr || flush == nullptr) {
    return;
  }
  // Asked of the server once for the game's one display: each ask is a round trip.
  static Display* asked = nullptr;
  static Atom name = None;
  static Atom utf8String = None;
  Display* display = info.info.x11.display;
  if (display != asked) {
    asked = display;
    name = intern(display, "_NET_WM_NAME", False);
    utf8String = intern(display, "UTF8_STRING", False);
  }
  change(display, info.info.x11.window, name, utf8String, 8, PropModeReplace,
         reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
  flush(display);
}

namespace {

int IgnoreFailedRequest(Display*, XErrorEvent*) {
  return 0;
}

void (*gConnectionLost)() = nullptr;

int EndOnConnectionLoss(Display*) {
  if (gConnectionLost != nullptr) {
    gConnectionLost();
  }
  _exit(1);
}

}  // namespace

void HandleX11ErrorsQuietly(void (*connectionLost)()) {
  gConnectionLost = connectionLost;
  const char* video = SDL_GetCurrentVideoDriver();
  if (video == nullptr || std::strcmp(video, "x11") != 0) {
    return;
  }
  // Stays loaded: the handlers are Xlib's for the rest of the run.
  void* x11 = SDL_LoadObject("libX11.so.6");
  if (x11 == nullptr) {
    return;
  }
  using ErrorHandler = int (*)(Display*, XErrorEvent*);
  using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
  using IoErrorHandler = int (*)(Display*);
  using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
  auto setError = reinterpret_cast<SetErrorHandler>(SDL_LoadFunction(x11, "XSetErrorHandler"));
  auto setIoError =
      reinterpret_cast<SetIoErrorHandler>(SDL_LoadFunction(x11, "XSetIOErrorHandler"));
  if (setError != nullptr) {
    setError(&IgnoreFailedRequest);
  }
  if (setIoError != nullptr) {
    setIoError(&EndOnConnectionLoss);
  }
}

}  // namespace platform
