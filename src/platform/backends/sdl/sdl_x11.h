// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the X server of a window says about the graphics behind it. Kept apart because the X11
// headers' macros clash with the window system's own names.
#include <string>

struct SDL_Window;

namespace platform {

// False when the X server can only give a software rasteriser; true when it may have a GPU, and
// whenever the window is not on X11 or the answer cannot be had.
bool X11ServerMayHaveGpu(SDL_Window* window);

// True when the window is on an X display where no window manager runs (a kiosk, Xvfb), so
// nobody answers a request for fullscreen; false otherwise, and whenever it is not on X11.
bool X11WithoutWindowManager(SDL_Window* window);

// Gives the window its UTF-8 name, the one window managers show, as it is. SDL writes it through
// Xlib's locale conversion, which under the C locale (the game sets none) fails for any
// character outside ASCII and leaves the old name standing. Nothing when it is not on X11.
void X11SetUtf8Name(SDL_Window* window, const std::string& utf8);

// Xlib's own answers to errors end the program with a message and code 1. Instead, a failed
// request (about a window the desktop has just taken away, say) is ignored, and when the
// connection to the X server breaks (the session ended, the server was killed)
// `connectionLost` saves what it must and ends the program at once (else it ends with code 1):
// nothing more can be shown, and tearing the windows down over a dead connection would spin in
// Xlib forever. Call after SDL's video has started.
void HandleX11ErrorsQuietly(void (*connectionLost)());

}  // namespace platform
