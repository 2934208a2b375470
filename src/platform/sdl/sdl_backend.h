#pragma once
// The real backend of the window system: SDL2 windows, devices and audio.
#include <memory>
#include <string>

#include "platform/backend.h"

namespace platform {

// Starts SDL's video and events. Returns null and a one-line reason in `error` when SDL cannot
// start (no display, say); `error` may be null.
std::unique_ptr<Backend> CreateSdlBackend(std::string* error);

// The name of the SDL renderer the windows of `backend` present with ("software", "opengl",
// ...), empty before the first window or when `backend` is not the SDL backend.
std::string SdlRendererName(Backend& backend);

}  // namespace platform
