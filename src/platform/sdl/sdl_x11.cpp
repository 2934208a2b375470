#include "platform/sdl/sdl_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>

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

}  // namespace platform
