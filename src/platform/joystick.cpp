// Joysticks 0 and 1 over the backend: the range is always 0..65535, and a joystick answers
// only while it is connected.
#include "platform/joystick.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/backend.h"

namespace platform {

MMRESULT joyGetDevCapsA(uintptr_t id, JOYCAPSA* caps, UINT size) {
  if (caps == nullptr || size != sizeof(JOYCAPSA) || id > 1) {
    return JOYERR_PARMS;
  }
  JoystickState state;
  if (!CurrentBackend().GetJoystick(static_cast<int32_t>(id), &state)) {
    return JOYERR_UNPLUGGED;
  }
  *caps = JOYCAPSA{};
  const size_t n = strnlen(state.name, std::min(sizeof state.name, sizeof caps->szPname - 1));
  std::memcpy(caps->szPname, state.name, n);
  caps->wXmax = caps->wYmax = caps->wZmax = 65535;
  caps->wRmax = caps->wUmax = caps->wVmax = 65535;
  caps->wNumButtons = static_cast<UINT>(std::clamp(state.buttonCount, 0, 32));
  caps->wMaxButtons = 32;
  caps->wNumAxes = static_cast<UINT>(std::clamp(state.axisCount, 0, 6));
  caps->wMaxAxes = 6;
  caps->wPeriodMin = 10;
  caps->wPeriodMax = 1000;
  return JOYERR_NOERROR;
}

MMRESULT joyGetPosEx(UINT id, JOYINFOEX* info) {
  if (info == nullptr || info->dwSize != sizeof(JOYINFOEX) || id > 1) {
    return JOYERR_PARMS;
  }
  JoystickState state;
  if (!CurrentBackend().GetJoystick(static_cast<int32_t>(id), &state)) {
    return JOYERR_UNPLUGGED;
  }
  info->dwXpos = std::min<uint32_t>(state.x, 65535);
  info->dwYpos = std::min<uint32_t>(state.y, 65535);
  info->dwZpos = info->dwRpos = info->dwUpos = info->dwVpos = 32768;
  info->dwButtons = state.buttons;
  info->dwButtonNumber = static_cast<DWORD>(std::popcount(state.buttons));
  info->dwPOV = JOY_POVCENTERED;
  return JOYERR_NOERROR;
}

}  // namespace platform
