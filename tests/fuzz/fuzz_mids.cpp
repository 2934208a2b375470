// SPDX-License-Identifier: GPL-3.0-or-later
// The tune loader on arbitrary bytes, as a "bgm" file could hold them; a tune that loads is
// also played for a moment, so the sequencer walks whatever events it holds.
#include <cstddef>
#include <cstdint>

#include "audio/MusicPlayer.h"
#include "platform/backends/headless/headless.h"
#include "platform/sound/midi.h"

namespace {

struct Rig {
  Rig() : backend(platform::headless::Install(640, 480)) { backend.RecordMidi(true); }
  platform::headless::HeadlessBackend& backend;
  pv::MusicPlayer player;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Rig rig;
  if (rig.player.LoadImage(data, size) && rig.player.Play()) {
    rig.backend.Advance(30);
    rig.player.Stop();
  }
  rig.backend.TakeMidiLog();
  return 0;
}
