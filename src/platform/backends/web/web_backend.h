// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The browser's backend of the window system: the game runs on a worker of the page and waits
// there as it does on the desktop; the page's own thread takes the keyboard, mouse and resize
// events into a queue, draws the finished window images into the canvas and plays the audio
// stream through WebAudio. The only code of the game, with web_synth.cpp, that knows emscripten.
#include <cstdint>
#include <memory>

#include "platform/backend.h"

namespace platform {

// The backend on the page's canvas "#canvas". Call from the game's thread.
std::unique_ptr<Backend> CreateWebBackend();

}  // namespace platform
