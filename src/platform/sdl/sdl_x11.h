#pragma once
// What the X server of a window says about the graphics behind it. Kept apart because the X11
// headers' macros clash with the window system's own names.
struct SDL_Window;

namespace platform {

// False when the X server can only give a software rasteriser; true when it may have a GPU, and
// whenever the window is not on X11 or the answer cannot be had.
bool X11ServerMayHaveGpu(SDL_Window* window);

}  // namespace platform
