// SPDX-License-Identifier: GPL-3.0-or-later
// Replay files from anywhere: decoding reads only the file, ends, and keeps nothing unless the
// whole file holds; whatever it keeps is a replay the game can write again, unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "replay/Replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  // A copy of exactly the input's length, so any read past it is caught.
  const std::vector<uint8_t> image(bytes, bytes + size);
  pv::Replay replay;
  std::string error;
  if (!pv::DecodeReplay(image.data(), image.size(), &replay, &error)) {
    if (error.empty() || error.find('\n') != std::string::npos) {
      std::abort();
    }
    return 0;
  }
  if (replay.ticks.size() > pv::kReplayMaxTicks) {
    std::abort();
  }
  std::vector<uint8_t> again;
  pv::Replay back;
  if (!pv::EncodeReplay(replay, &again) ||
      !pv::DecodeReplay(again.data(), again.size(), &back, &error) || !(back == replay)) {
    std::abort();
  }
  return 0;
}
