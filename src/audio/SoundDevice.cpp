// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/SoundDevice.h"

namespace pv {
namespace {
// One device for the whole process.
platform::LPDIRECTSOUND gDevice = nullptr;
}  // namespace

// Keeps the process's single sound device in one global handle, which Create fills and Close
// clears. Shared and Interface hand it out without adding a reference, so callers must not release
// it. Open adds the primary buffer, held by the object that opened it.
platform::LPDIRECTSOUND SoundDevice::Shared() {
  return gDevice;
}

SoundDevice::~SoundDevice() {
  SoundDevice::Close();
}

bool SoundDevice::IsCreated() {
  return gDevice != nullptr;
}

bool SoundDevice::Open(platform::HWND window, platform::DWORD level) {
  if (!Create(window, level)) {
    return false;
  }
  platform::DSBUFFERDESC desc;
  desc.dwSize = 20;
  desc.dwFlags = platform::DSBCAPS_PRIMARYBUFFER;
  return gDevice->CreateSoundBuffer(&desc, &primary_, nullptr) == platform::DS_OK;
}

bool SoundDevice::Close() {
  // The primary buffer is given back before the device that made it.
  if (primary_ != nullptr) {
    primary_->Release();
    primary_ = nullptr;
  }
  if (gDevice == nullptr) {
    return false;
  }
  gDevice->Release();
  gDevice = nullptr;
  return true;
}

bool SoundDevice::Create(platform::HWND window, platform::DWORD level) {
  // A second device is refused, so Open fails as well and leaves the first one untouched.
  if (gDevice != nullptr) {
    return false;
  }
  if (platform::DirectSoundCreate(nullptr, &gDevice, nullptr) != platform::DS_OK) {
    gDevice = nullptr;
    return false;
  }
  if (gDevice->SetCooperativeLevel(window, level) != platform::DS_OK) {
    gDevice->Release();
    gDevice = nullptr;
    return false;
  }
  return true;
}

platform::LPDIRECTSOUND SoundDevice::Interface() {
  return gDevice;
}

}  // namespace pv
