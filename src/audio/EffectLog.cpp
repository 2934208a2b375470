// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/EffectLog.h"

#include "audio/WaveSound.h"

namespace pv {

// Sends each effect one of three ways: a log that is set takes it, even when quiet is on; without
// a log, quiet drops it; otherwise the sound acts at once.
void EffectOutput::Play(WaveSound& sound, platform::DWORD position) const {
  if (log_ != nullptr) {
    log_->Play(&sound, position);
  } else if (!quiet_) {
    sound.Play(position);
  }
}

void EffectOutput::PlayPanned(WaveSound& sound, int32_t pan, platform::DWORD position) const {
  if (log_ != nullptr) {
    log_->PlayPanned(&sound, pan, position);
  } else if (!quiet_) {
    sound.SetPan(pan);
    sound.Play(position);
  }
}

void EffectOutput::Stop(WaveSound& sound) const {
  if (log_ != nullptr) {
    // Stops are logged too, keeping their place among the plays.
    log_->Add(EffectCall::Kind::Stop, &sound);
  } else if (!quiet_) {
    sound.Stop();
  }
}

}  // namespace pv
