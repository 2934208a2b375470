// SPDX-License-Identifier: GPL-3.0-or-later
// What both synthesizers share: the soundfont the player chose, and the message that resets a
// General MIDI device.
#include <string>

#include "platform/sound/fluid_sink.h"

namespace platform {
namespace {

std::string& ChosenFile() {
  static std::string path;
  return path;
}

}  // namespace

bool IsGmSystemOn(const uint8_t* bytes, int32_t size) {
  // The second byte may address one device; 7F is all of them.
  return size == 6 && bytes[0] == 0xF0 && bytes[1] == 0x7E && bytes[3] == 0x09 &&
         bytes[4] == 0x01 && bytes[5] == 0xF7;
}

void SetSoundFontFile(const char* path) {
  ChosenFile() = path != nullptr ? path : "";
}

const char* SoundFontFile() {
  return ChosenFile().empty() ? nullptr : ChosenFile().c_str();
}

}  // namespace platform
