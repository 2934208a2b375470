#include "input/JoystickReader.h"

namespace pv {

JoystickReader::JoystickReader(uint32_t id) : id_(id) {
  // A missing joystick leaves the centres at 0 until one answers.
  position_.dwSize = sizeof(platform::JOYINFOEX);
  position_.dwFlags = platform::JOY_RETURNALL | platform::JOY_USEDEADZONE;
  Query();
}

bool JoystickReader::Query() {
  const bool answered = platform::joyGetPosEx(id_, &position_) == platform::JOYERR_NOERROR;
  // A pad plugged in (or in again) may be another one, with other ranges.
  if (answered && !answering_) {
    TakeCenters();
  }
  answering_ = answered;
  return answered;
}

void JoystickReader::TakeCenters() {
  // Its answer is not checked: the position query just answered.
  platform::joyGetDevCapsA(id_, &caps_, sizeof caps_);
  centers_[0] = (caps_.wXmax - caps_.wXmin) / 2;
  centers_[1] = (caps_.wYmax - caps_.wYmin) / 2;
  centers_[2] = (caps_.wZmax - caps_.wZmin) / 2;
  centers_[3] = (caps_.wRmax - caps_.wRmin) / 2;
  centers_[4] = (caps_.wUmax - caps_.wUmin) / 2;
  centers_[5] = (caps_.wVmax - caps_.wVmin) / 2;
}

}  // namespace pv
