// The floor of the real-window figures: the least a program can do and still show what the
// game shows, a bare SDL2 window presenting a 432 x 304 picture 25 times a second through the
// same software renderer, with no game, no menu and no sound. The figures of the game are read
// against this one, measured in the same run (bench/real_window_figures.sh).
//   pv_floor    (ends on the window's close or SIGTERM)
#include <SDL.h>

#include <csignal>
#include <cstdint>
#include <vector>

namespace {

constexpr int kWidth = 432;
constexpr int kHeight = 304;
constexpr uint32_t kFrameMs = 40;

volatile std::sig_atomic_t stop = 0;

// SDL's software renderer on the window's own framebuffer, as the game uses on a display with
// no GPU (Xvfb): without the hint SDL would back the framebuffer with GL on the processor.
SDL_Renderer* SoftwareRenderer(SDL_Window* window) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && SDL_strcmp(info.name, "software") == 0) {
      return SDL_CreateRenderer(window, i, 0);
    }
  }
  return nullptr;
}

void Stop(int) {
  stop = 1;
}

// A sky over sand with a band that moves a pixel a frame, so every frame differs.
void Draw(std::vector<uint32_t>* pixels, uint32_t frame) {
  for (int y = 0; y < kHeight; ++y) {
    const uint32_t colour = y < kHeight * 3 / 4 ? 0xFF0080FFu : 0xFFF0D890u;
    for (int x = 0; x < kWidth; ++x) {
      const bool band = (static_cast<uint32_t>(x) + frame) % kWidth < 8;
      (*pixels)[static_cast<size_t>(y) * kWidth + x] = band ? 0xFFFFFFFFu : colour;
    }
  }
}

}  // namespace

int main(int, char**) {
  std::signal(SIGTERM, &Stop);
  std::signal(SIGINT, &Stop);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("Floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                        kWidth, kHeight, 0);
  SDL_Renderer* renderer = window != nullptr ? SoftwareRenderer(window) : nullptr;
  SDL_Texture* texture = renderer != nullptr
                             ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                 SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight)
                             : nullptr;
  if (texture == nullptr) {
    SDL_Quit();
    return 1;
  }
  std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
  uint32_t next = SDL_GetTicks();
  for (uint32_t frame = 0; stop == 0; ++frame) {
    Draw(&pixels, frame);
    SDL_UpdateTexture(texture, nullptr, pixels.data(), kWidth * 4);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    next += kFrameMs;
    // Rests until the next frame is due, answering the window's events meanwhile.
    for (;;) {
      const uint32_t now = SDL_GetTicks();
      if (static_cast<int32_t>(next - now) <= 0 || stop != 0) {
        break;
      }
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, static_cast<int>(next - now)) != 0 &&
          event.type == SDL_QUIT) {
        stop = 1;
      }
    }
  }
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
