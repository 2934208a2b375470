#include "input/JoystickReader.h"

namespace pv {

JoystickReader::JoystickReader(uint32_t id) : id_(id) {
  // Neither answer is checked: a missing joystick leaves the centres at 0 and the device's own
  // probe decides whether it is used at all.
  platform::joyGetDevCapsA(id_, &caps_, sizeof caps_);
  position_.dwSize = sizeof(platform::JOYINFOEX);
  position_.dwFlags = platform::JOY_RETURNALL | platform::JOY_USEDEADZONE;
  if (Query()) {
    centers_[0] = (caps_.wXmax - caps_.wXmin) / 2;
    centers_[1] = (caps_.wYmax - caps_.wYmin) / 2;
    centers_[2] = (caps_.wZmax - caps_.wZmin) / 2;
    centers_[3] = (caps_.wRmax - caps_.wRmin) / 2;
    centers_[4] = (caps_.wUmax - caps_.wUmin) / 2;
    centers_[5] = (caps_.wVmax - caps_.wVmin) / 2;
  }
}

bool JoystickReader::Query() {
  return platform::joyGetPosEx(id_, &position_) == platform::JOYERR_NOERROR;
}

}  // namespace pv
