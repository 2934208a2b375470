// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The joystick services: capabilities and positions of joysticks 0 and 1, with the Windows
// names, layouts and constant values. Axes always report the range 0..65535.
#include "platform/wintypes.h"

namespace platform {

inline constexpr UINT JOYSTICKID1 = 0;
inline constexpr UINT JOYSTICKID2 = 1;

inline constexpr MMRESULT JOYERR_NOERROR = 0;
inline constexpr MMRESULT JOYERR_PARMS = 165;
inline constexpr MMRESULT JOYERR_NOCANDO = 166;
inline constexpr MMRESULT JOYERR_UNPLUGGED = 167;

// JOYINFOEX dwFlags.
inline constexpr DWORD JOY_RETURNX = 0x00000001;
inline constexpr DWORD JOY_RETURNY = 0x00000002;
inline constexpr DWORD JOY_RETURNZ = 0x00000004;
inline constexpr DWORD JOY_RETURNR = 0x00000008;
inline constexpr DWORD JOY_RETURNU = 0x00000010;
inline constexpr DWORD JOY_RETURNV = 0x00000020;
inline constexpr DWORD JOY_RETURNPOV = 0x00000040;
inline constexpr DWORD JOY_RETURNBUTTONS = 0x00000080;
inline constexpr DWORD JOY_RETURNRAWDATA = 0x00000100;
inline constexpr DWORD JOY_RETURNPOVCTS = 0x00000200;
inline constexpr DWORD JOY_RETURNCENTERED = 0x00000400;
inline constexpr DWORD JOY_USEDEADZONE = 0x00000800;
inline constexpr DWORD JOY_RETURNALL = JOY_RETURNX | JOY_RETURNY | JOY_RETURNZ | JOY_RETURNR |
                                       JOY_RETURNU | JOY_RETURNV | JOY_RETURNPOV |
                                       JOY_RETURNBUTTONS;

inline constexpr DWORD JOY_BUTTON1 = 0x0001;
inline constexpr DWORD JOY_BUTTON2 = 0x0002;
inline constexpr DWORD JOY_BUTTON3 = 0x0004;
inline constexpr DWORD JOY_BUTTON4 = 0x0008;
inline constexpr DWORD JOY_POVCENTERED = 0xFFFF;

inline constexpr UINT JOYCAPS_HASZ = 0x0001;

struct JOYCAPSA {
  WORD wMid = 0;
  WORD wPid = 0;
  char szPname[32] = {};
  UINT wXmin = 0;
  UINT wXmax = 0;
  UINT wYmin = 0;
  UINT wYmax = 0;
  UINT wZmin = 0;
  UINT wZmax = 0;
  UINT wNumButtons = 0;
  UINT wPeriodMin = 0;
  UINT wPeriodMax = 0;
  UINT wRmin = 0;
  UINT wRmax = 0;
  UINT wUmin = 0;
  UINT wUmax = 0;
  UINT wVmin = 0;
  UINT wVmax = 0;
  UINT wCaps = 0;
  UINT wMaxAxes = 0;
  UINT wNumAxes = 0;
  UINT wMaxButtons = 0;
  char szRegKey[32] = {};
  char szOEMVxD[260] = {};
};

struct JOYINFOEX {
  DWORD dwSize = 0;  // must be sizeof(JOYINFOEX), 52
  DWORD dwFlags = 0;
  DWORD dwXpos = 0;
  DWORD dwYpos = 0;
  DWORD dwZpos = 0;
  DWORD dwRpos = 0;
  DWORD dwUpos = 0;
  DWORD dwVpos = 0;
  DWORD dwButtons = 0;
  DWORD dwButtonNumber = 0;
  DWORD dwPOV = 0;
  DWORD dwReserved1 = 0;
  DWORD dwReserved2 = 0;
};
static_assert(sizeof(JOYINFOEX) == 52);

// JOYERR_NOERROR while joystick `id` (0 or 1) answers; `size` must be sizeof(JOYCAPSA).
MMRESULT joyGetDevCapsA(uintptr_t id, JOYCAPSA* caps, UINT size);
// JOYERR_NOERROR while joystick `id` answers; X, Y and the button bits, the other axes centred.
MMRESULT joyGetPosEx(UINT id, JOYINFOEX* info);

}  // namespace platform
