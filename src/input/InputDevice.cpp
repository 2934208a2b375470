#include "input/InputDevice.h"

namespace pv {

InputDevice::InputDevice(uint32_t joystickId)
    : keyLayouts_(std::make_unique<KeyLayouts>()),
      joystick_(std::make_unique<JoystickReader>(joystickId)) {}

InputDevice::~InputDevice() {
  joystick_.reset();
  keyLayouts_.reset();
}

bool InputDevice::SetLayout(int32_t index, const KeyLayout& codes) {
  return keyLayouts_->SetLayout(index, codes);
}

void InputDevice::SetPressOnly(uint32_t flags) {
  pressOnly_ = flags;
}

uint32_t InputDevice::Read() {
  return Filter(ReadFlags());
}

uint32_t InputDevice::Filter(uint32_t raw) {
  const uint32_t result = FilterPressOnly(raw, previousFlags_, pressOnly_);
  previousFlags_ = raw;
  return result;
}

uint32_t InputDevice::ReadFlags() {
  uint32_t flags = JoystickFlags();
  for (int32_t layout = 0; layout < KeyLayouts::kLayoutCount; ++layout) {
    flags |= keyLayouts_->ReadLayout(layout);
  }
  return flags;
}

uint32_t InputDevice::JoystickFlags() {
  // A pad pulled out while held must not keep walking its puffin: no answer, no flags.
  if (!joystick_->Query()) {
    return 0;
  }
  const platform::JOYINFOEX& position = joystick_->Position();
  const int32_t divisor = joystick_->DeadZoneDivisor();
  const int32_t dx = static_cast<int32_t>(position.dwXpos - joystick_->CenterX()) / divisor;
  const int32_t dy = static_cast<int32_t>(position.dwYpos - joystick_->CenterY()) / divisor;
  uint32_t flags = 0;
  if (dx > 0) {
    flags |= INPUT_RIGHT;
  } else if (dx < 0) {
    flags |= INPUT_LEFT;
  }
  if (dy > 0) {
    flags |= INPUT_DOWN;
  } else if (dy < 0) {
    flags |= INPUT_UP;
  }
  // Button 1 is the power hit, button 2 the second button, button n bit n + 3.
  return flags | (position.dwButtons << 4);
}

uint32_t InputDevice::FilterPressOnly(uint32_t flags, uint32_t previous, uint32_t pressOnly) {
  return (flags & ~previous) | (flags & ~pressOnly);
}

PlayerInput InputDevice::ToPlayerInput(uint32_t flags) {
  PlayerInput input;
  if ((flags & INPUT_LEFT) != 0) {
    input.horizontal = -1;
  } else if ((flags & INPUT_RIGHT) != 0) {
    input.horizontal = 1;
  }
  if ((flags & INPUT_UP) != 0) {
    input.vertical = -1;
  } else if ((flags & INPUT_DOWN) != 0) {
    input.vertical = 1;
  }
  input.powerHit = (flags & INPUT_POWER) != 0 ? 1 : 0;
  input.secondButton = (flags & INPUT_BUTTON2) != 0 ? 1 : 0;
  return input;
}

PlayerInput InputDevice::FromFlags(uint32_t held, uint32_t* previousHeld) {
  const uint32_t previous = previousHeld != nullptr ? *previousHeld : 0;
  if (previousHeld != nullptr) {
    *previousHeld = held;
  }
  return ToPlayerInput(FilterPressOnly(held, previous, kGamePressOnly));
}

}  // namespace pv
