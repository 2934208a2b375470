#pragma once
// One joystick (id 0 or 1): its axis centres, taken whenever it starts answering (at
// construction, or when a pad is plugged in later), and the last position it reported.
#include <cstdint>

#include "platform/joystick.h"

namespace pv {

class JoystickReader {
 public:
  static constexpr int32_t kDeadZoneDivisor = 5000;

  explicit JoystickReader(uint32_t id);

  // One position query; true when the joystick answered. A failed query leaves the last
  // answer in the position record. The first answer after none takes the axis centres.
  bool Query();
  // Whether the last query was answered.
  bool Answering() const { return answering_; }

  uint32_t Id() const { return id_; }
  const platform::JOYINFOEX& Position() const { return position_; }
  uint32_t CenterX() const { return centers_[0]; }
  uint32_t CenterY() const { return centers_[1]; }
  int32_t DeadZoneDivisor() const { return deadZone_; }

 private:
  void TakeCenters();

  uint32_t id_;
  platform::JOYCAPSA caps_{};
  platform::JOYINFOEX position_{};
  uint32_t centers_[6] = {};  // X, Y, Z, R, U, V; only X and Y are used
  int32_t deadZone_ = kDeadZoneDivisor;
  bool answering_ = false;
};

}  // namespace pv
