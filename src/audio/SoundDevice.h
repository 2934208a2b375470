// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one sound device of the program, opened for the main window; every effect reaches it
// through the shared handle, which stays null when there is no sound output.
#include "platform/sound/dsound.h"

namespace pv {

class SoundDevice {
 public:
  SoundDevice() = default;
  SoundDevice(const SoundDevice&) = delete;
  SoundDevice& operator=(const SoundDevice&) = delete;

  virtual ~SoundDevice();
  virtual bool IsCreated();
  // Creates the device, then obtains its primary buffer; the device stays created even when the
  // primary buffer cannot be had.
  virtual bool Open(platform::HWND window, platform::DWORD level);
  virtual bool Close();
  virtual bool Create(platform::HWND window, platform::DWORD level);
  virtual platform::LPDIRECTSOUND Interface();

  // The shared handle, for the effects; null when there is no device.
  static platform::LPDIRECTSOUND Shared();

 private:
  platform::LPDIRECTSOUNDBUFFER primary_ = nullptr;
};

}  // namespace pv
