// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Eight keyboard layouts of one input device: each turns the keys that are down at the moment
// of the read into one bit per layout entry.
#include <array>
#include <cstdint>

namespace pv {

// One layout: entry i holds the virtual-key code that sets bit i; 0 means no key.
using KeyLayout = std::array<uint8_t, 32>;

class KeyLayouts {
 public:
  static constexpr int32_t kLayoutCount = 8;

  KeyLayouts();  // all layouts empty

  // Copies the codes into layout `index` (0 to 7); false for any other index.
  bool SetLayout(int32_t index, const KeyLayout& codes);
  // Fetches the keyboard state afresh and returns the 32 key bits of layout `index`; 0 for an
  // index outside 0 to 7.
  uint32_t ReadLayout(int32_t index);

  const KeyLayout& Layout(int32_t index) const;  // an empty layout for a bad index

  // The game's keys: layout 0 or 1 of device 0 (left side) or device 1 (right side); an empty
  // layout for anything else.
  static KeyLayout GameLayout(int32_t device, int32_t layout);

 private:
  uint8_t keyState_[256] = {};
  std::array<KeyLayout, kLayoutCount> layouts_{};
};

}  // namespace pv
