#pragma once
// One side's source of input: eight keyboard layouts and, while one answers, a joystick, all
// read every frame and combined into one flag word.
#include <cstdint>
#include <memory>

#include "core/PlayerInput.h"
#include "input/JoystickReader.h"
#include "input/KeyLayouts.h"

namespace pv {

inline constexpr uint32_t INPUT_UP = 1;
inline constexpr uint32_t INPUT_DOWN = 2;
inline constexpr uint32_t INPUT_LEFT = 4;
inline constexpr uint32_t INPUT_RIGHT = 8;
inline constexpr uint32_t INPUT_POWER = 16;
inline constexpr uint32_t INPUT_BUTTON2 = 32;

// The buttons the game reports only on the frame they go down.
inline constexpr uint32_t kGamePressOnly = INPUT_POWER | INPUT_BUTTON2;

class InputDevice {
 public:
  // Builds the device for joystick `joystickId`, which is asked on every read: a pad plugged
  // in later is used from then on, and one that goes away reads centred with no button.
  explicit InputDevice(uint32_t joystickId);
  ~InputDevice();
  InputDevice(const InputDevice&) = delete;
  InputDevice& operator=(const InputDevice&) = delete;

  // Copies 32 key codes into layout `index` (0 to 7); false for any other index.
  bool SetLayout(int32_t index, const KeyLayout& codes);
  // From now on these flags are reported only on the read on which they become set.
  void SetPressOnly(uint32_t flags);

  // The flag word of this frame, press-only flags filtered against the previous read. Call it
  // once per frame.
  uint32_t Read();
  // The same filter for a flag word read elsewhere (a replay's raw word): press-only flags
  // filtered against the previous word, which `raw` becomes. Read() is Filter(ReadFlags()).
  uint32_t Filter(uint32_t raw);
  // The joystick and every layout combined, unfiltered; remembers nothing.
  uint32_t ReadFlags();

  // Whether the joystick answered the last read (or the construction).
  bool JoystickPresent() const { return joystick_->Answering(); }
  uint32_t PreviousFlags() const { return previousFlags_; }
  uint32_t PressOnly() const { return pressOnly_; }
  const KeyLayouts& Layouts() const { return *keyLayouts_; }
  const JoystickReader& Joystick() const { return *joystick_; }

  // The press-only rule: a flag of `pressOnly` counts only when `previous` did not hold it.
  static uint32_t FilterPressOnly(uint32_t flags, uint32_t previous, uint32_t pressOnly);
  // One step's record from a flag word: left wins over right and up over down.
  static PlayerInput ToPlayerInput(uint32_t flags);
  // A held flag word through the game's press-only buttons into this step's record;
  // `*previousHeld` is the held word of the step before and becomes `held` (null: none).
  static PlayerInput FromFlags(uint32_t held, uint32_t* previousHeld);

 private:
  uint32_t JoystickFlags();

  std::unique_ptr<KeyLayouts> keyLayouts_;
  std::unique_ptr<JoystickReader> joystick_;
  uint32_t previousFlags_ = 0;
  uint32_t pressOnly_ = 0;
};

}  // namespace pv
