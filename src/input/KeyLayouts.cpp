// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/KeyLayouts.h"

#include "platform/platform.h"

namespace pv {
namespace {

bool ValidLayout(int32_t index) {
  return index >= 0 && index < KeyLayouts::kLayoutCount;
}

// The game's keys, by Windows virtual-key code. F sits in both layouts of the left side, as
// down in one and right in the other.
constexpr KeyLayout kGameLayouts[2][2] = {
    {
        {'R', 'F', 'D', 'G', 'Z', 'X'},
        {'R', 'V', 'D', 'F', 'Z', 'X'},
    },
    {
        {platform::VK_UP, platform::VK_DOWN, platform::VK_LEFT, platform::VK_RIGHT, 'N', 'M'},
        {platform::VK_NUMPAD8, platform::VK_NUMPAD2, platform::VK_NUMPAD4, platform::VK_NUMPAD6,
         platform::VK_RETURN, 'M'},
    },
};

}  // namespace

KeyLayouts::KeyLayouts() = default;

bool KeyLayouts::SetLayout(int32_t index, const KeyLayout& codes) {
  if (!ValidLayout(index)) {
    return false;
  }
  layouts_[index] = codes;
  return true;
}

uint32_t KeyLayouts::ReadLayout(int32_t index) {
  if (!ValidLayout(index)) {
    return 0;
  }
  // Fetched on every call: the state is whatever the key messages taken so far have left.
  platform::GetKeyboardState(keyState_);
  const KeyLayout& layout = layouts_[index];
  uint32_t bits = 0;
  for (size_t i = 0; i < layout.size(); ++i) {
    const uint8_t code = layout[i];
    if (code != 0 && (keyState_[code] & 0x80) != 0) {
      bits |= 1u << i;
    }
  }
  return bits;
}

const KeyLayout& KeyLayouts::Layout(int32_t index) const {
  static const KeyLayout kEmpty{};
  if (!ValidLayout(index)) {
    return kEmpty;
  }
  return layouts_[index];
}

KeyLayout KeyLayouts::GameLayout(int32_t device, int32_t layout) {
  if (device < 0 || device > 1 || layout < 0 || layout > 1) {
    return KeyLayout{};
  }
  return kGameLayouts[device][layout];
}

}  // namespace pv
