#pragma once
// A sound effect filled from a RIFF WAVE image: a WAVE resource of the program by number or
// name, or a file.
#include "audio/SoundBuffer.h"

namespace pv {

// The game's effects, by WAVE resource number.
inline constexpr int32_t WAVE_WINNER = 140;
inline constexpr int32_t WAVE_SPIKE = 141;
inline constexpr int32_t WAVE_JUMP = 142;
inline constexpr int32_t WAVE_MENU_MOVE = 143;
inline constexpr int32_t WAVE_MENU_SELECT = 144;
inline constexpr int32_t WAVE_BALL_SMASH = 145;
inline constexpr int32_t WAVE_BALL_GROUND = 146;

class WaveSound : public SoundBuffer {
 public:
  WaveSound() = default;
  ~WaveSound() override;
  bool LoadFromResourceId(int32_t id) override;
  bool LoadByName(const char* name) override;
};

}  // namespace pv
