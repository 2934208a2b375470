// The two input devices on the headless desktop: the game's keys, press-only buttons, the
// joystick's dead zone and buttons, and keyboard and joystick read together.
#include "input/InputDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/backends/headless/headless.h"
#include "platform/platform.h"

namespace pv {
namespace {

using namespace platform;

constexpr uint32_t kCentre = 32767;  // (65535 - 0) / 2

class InputDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The backend is installed before the first window call, and the tests then drive keys and
    // joysticks through desk_.
    desk_ = &headless::Install(1024, 768);
    WNDCLASSA wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "InputTest";
    ASSERT_NE(RegisterClassA(&wc), 0);
    window_ = CreateWindowExA(0, "InputTest", "Puffin Volley", WS_OVERLAPPEDWINDOW, 0, 0, 432, 304,
                              nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window_, nullptr);
    ShowWindow(window_, SW_SHOW);
    // Takes the messages left by creating and showing the window, so a test starts with an empty
    // queue.
    Pump();
  }

  // The key states follow the key messages the program has taken, so every change is pumped.
  void Pump() {
    MSG msg;
    // PeekMessageA returns 0 on an empty queue instead of waiting as GetMessageA would, so the
    // loop ends once the pending messages are dispatched.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  void Press(uint8_t vk, bool extended = false) {
    desk_->PressKey(vk, 0, extended);
    Pump();
  }
  void Release(uint8_t vk, bool extended = false) {
    desk_->ReleaseKey(vk, 0, extended);
    Pump();
  }

  // A device as the game sets it up: both of its layouts, power hit and second button press-only.
  static std::unique_ptr<InputDevice> GameDevice(int32_t id) {
    // The id chooses the side's key layouts and also the joystick: device 0 reads joystick 0,
    // device 1 reads joystick 1.
    auto device = std::make_unique<InputDevice>(static_cast<uint32_t>(id));
    // EXPECT instead of ASSERT, since a function that returns a value cannot use gtest's ASSERT.
    EXPECT_TRUE(device->SetLayout(0, KeyLayouts::GameLayout(id, 0)));
    EXPECT_TRUE(device->SetLayout(1, KeyLayouts::GameLayout(id, 1)));
    device->SetPressOnly(kGamePressOnly);
    return device;
  }

  headless::HeadlessBackend* desk_ = nullptr;
  HWND window_ = nullptr;
};

TEST_F(InputDeviceTest, EveryGameKeyReadsOnItsOwnSideOnly) {
  struct Case {
    const char* what;
    int32_t device;
    uint8_t vk;
    bool extended;
    uint32_t want;
  };
  const Case cases[] = {
      {"R", 0, 'R', false, INPUT_UP},
      {"F is down and right", 0, 'F', false, INPUT_DOWN | INPUT_RIGHT},
      {"V", 0, 'V', false, INPUT_DOWN},
      {"D", 0, 'D', false, INPUT_LEFT},
      {"G", 0, 'G', false, INPUT_RIGHT},
      {"Z", 0, 'Z', false, INPUT_POWER},
      {"X", 0, 'X', false, INPUT_BUTTON2},
      {"up arrow", 1, VK_UP, true, INPUT_UP},
      {"down arrow", 1, VK_DOWN, true, INPUT_DOWN},
      {"left arrow", 1, VK_LEFT, true, INPUT_LEFT},
      {"right arrow", 1, VK_RIGHT, true, INPUT_RIGHT},
      {"N", 1, 'N', false, INPUT_POWER},
      {"M", 1, 'M', false, INPUT_BUTTON2},
      {"keypad 8", 1, VK_NUMPAD8, false, INPUT_UP},
      {"keypad 2", 1, VK_NUMPAD2, false, INPUT_DOWN},
      {"keypad 4", 1, VK_NUMPAD4, false, INPUT_LEFT},
      {"keypad 6", 1, VK_NUMPAD6, false, INPUT_RIGHT},
      {"main Enter", 1, VK_RETURN, false, INPUT_POWER},
      {"keypad Enter", 1, VK_RETURN, true, INPUT_POWER},
      {"a key of no layout", 0, 'Q', false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // New devices for each case, so no press-only memory from an earlier key can swallow this one.
    std::unique_ptr<InputDevice> devices[2] = {GameDevice(0), GameDevice(1)};
    Press(c.vk, c.extended);
    EXPECT_EQ(devices[c.device]->Read(), c.want);
    EXPECT_EQ(devices[1 - c.device]->Read(), 0u) << "the other side sees nothing";
    Release(c.vk, c.extended);
    EXPECT_EQ(devices[c.device]->Read(), 0u);
  }
}

TEST_F(InputDeviceTest, KeysOfBothLayoutsAddUpAndTheRecordPicksLeftAndUp) {
  struct Case {
    const char* what;
    int32_t device;
    std::vector<uint8_t> keys;
    uint32_t want;
    PlayerInput record;
  };
  // The flags keep both opposite directions; only the record has to choose. R and F together give
  // up, down and right: up wins over down, and right stays because nothing holds left, hence {1,
  // -1, 0, 0}.
  const Case cases[] = {
      {"D and G", 0, {'D', 'G'}, INPUT_LEFT | INPUT_RIGHT, {-1, 0, 0, 0}},
      {"R and V", 0, {'R', 'V'}, INPUT_UP | INPUT_DOWN, {0, -1, 0, 0}},
      {"R and F", 0, {'R', 'F'}, INPUT_UP | INPUT_DOWN | INPUT_RIGHT, {1, -1, 0, 0}},
      {"G, Z and X", 0, {'G', 'Z', 'X'}, INPUT_RIGHT | INPUT_POWER | INPUT_BUTTON2, {1, 0, 1, 1}},
      {"left arrow and keypad 6",
       1,
       {VK_LEFT, VK_NUMPAD6},
       INPUT_LEFT | INPUT_RIGHT,
       {-1, 0, 0, 0}},
      {"keypad 2 and up arrow, Enter",
       1,
       {VK_NUMPAD2, VK_UP, VK_RETURN},
       INPUT_UP | INPUT_DOWN | INPUT_POWER,
       {0, -1, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<InputDevice> device = GameDevice(c.device);
    // The keys go down one after another and stay down, so the single Read below sees them
    // together.
    for (const uint8_t vk : c.keys) {
      Press(vk);
    }
    const uint32_t flags = device->Read();
    EXPECT_EQ(flags, c.want);
    const PlayerInput record = InputDevice::ToPlayerInput(flags);
    EXPECT_EQ(record.horizontal, c.record.horizontal);
    EXPECT_EQ(record.vertical, c.record.vertical);
    EXPECT_EQ(record.powerHit, c.record.powerHit);
    EXPECT_EQ(record.secondButton, c.record.secondButton);
    // The cases share one desktop, so a key left down would show up in the next case.
    for (const uint8_t vk : c.keys) {
      Release(vk);
    }
  }
}

TEST_F(InputDeviceTest, PressOnlyButtonsCountOnceUntilSeenUp) {
  std::unique_ptr<InputDevice> device = GameDevice(0);
  Press('R');
  Press('Z');
  Press('X');
  EXPECT_EQ(device->Read(), INPUT_UP | INPUT_POWER | INPUT_BUTTON2);
  EXPECT_EQ(device->Read(), INPUT_UP) << "held buttons stop counting, held directions do not";
  // The third read shows why the memory holds the unfiltered word. After the second read the
  // filtered word is just INPUT_UP; if that were remembered, the held buttons would look newly
  // pressed here.
  EXPECT_EQ(device->Read(), INPUT_UP);
  EXPECT_EQ(device->PreviousFlags(), INPUT_UP | INPUT_POWER | INPUT_BUTTON2) << "kept unfiltered";

  Release('Z');
  // This read does more than check the result: it records Z as up. Without it the next press would
  // look like the old one still held.
  EXPECT_EQ(device->Read(), INPUT_UP);
  Press('Z');
  EXPECT_EQ(device->Read(), INPUT_UP | INPUT_POWER) << "seen up once, so pressed anew";

  Release('Z');
  Release('X');
  // The result is not needed; the read makes the device remember Z and X as up before the next
  // press.
  device->Read();
  Press('Z');
  Release('Z');
  // Read looks at which keys are down at that moment and does not count key messages, so a short
  // tap leaves no trace.
  EXPECT_EQ(device->Read(), INPUT_UP) << "a press between two reads is never seen";

  // Without press-only bits a held button counts on every read.
  InputDevice plain(0);
  plain.SetLayout(0, KeyLayouts::GameLayout(0, 0));
  Press('Z');
  // INPUT_UP is there because R has been down since the start of the test.
  EXPECT_EQ(plain.Read(), INPUT_UP | INPUT_POWER);
  EXPECT_EQ(plain.Read(), INPUT_UP | INPUT_POWER);
}

// A replay keeps the raw words and plays them through Filter on a device of its own: it must
// see exactly what Read gave while the keys were down, held buttons included.
TEST_F(InputDeviceTest, RawWordsThroughFilterReadAsTheKeysDid) {
  std::unique_ptr<InputDevice> keys = GameDevice(0);
  std::unique_ptr<InputDevice> replayed = GameDevice(0);
  // Keys are released after each frame's read, but no read happens while they are up, so Z in the
  // first three frames is one long press: power, nothing, then left alone. In the ninth frame Z
  // counts again because two reads missed it, while X, down since the sixth, does not.
  const std::vector<std::vector<uint8_t>> frames = {
      {'Z'}, {'Z'}, {'Z', 'D'}, {'D'}, {}, {'Z', 'X'}, {'X'}, {'X'}, {'Z', 'X', 'R'}, {}};
  for (size_t frame = 0; frame < frames.size(); ++frame) {
    SCOPED_TRACE(frame);
    for (const uint8_t vk : frames[frame]) {
      Press(vk);
    }
    // ReadFlags gives the raw word and must leave the device's memory alone. If it stored the
    // word, the Read that follows would take a fresh power hit for a held one.
    const uint32_t raw = keys->ReadFlags();
    EXPECT_EQ(replayed->Filter(raw), keys->Read());
    EXPECT_EQ(replayed->PreviousFlags(), keys->PreviousFlags());
    for (const uint8_t vk : frames[frame]) {
      Release(vk);
    }
  }
  // Held across two words, the power hit counts on the first only.
  InputDevice device(0);
  device.SetPressOnly(kGamePressOnly);
  EXPECT_EQ(device.Filter(INPUT_POWER | INPUT_LEFT), INPUT_POWER | INPUT_LEFT);
  EXPECT_EQ(device.Filter(INPUT_POWER | INPUT_LEFT), INPUT_LEFT);
  EXPECT_EQ(device.Filter(INPUT_LEFT), INPUT_LEFT);
  // The word before had no power bit, so the button counts as pressed again.
  EXPECT_EQ(device.Filter(INPUT_POWER), INPUT_POWER);
}

TEST_F(InputDeviceTest, EveryLayoutIsReadAndSetsItsEntryBits) {
  InputDevice device(0);
  KeyLayout last{};
  // Entry i of a layout sets bit i of the flags, so entry 0 gives INPUT_UP and entry 31 the top
  // bit. Entries left at 0 hold no key.
  last[0] = 'Q';
  last[6] = 'W';
  last[31] = 'E';
  // Layouts run from 0 to 7. The last one is used while the rest are empty, so a loop that stopped
  // early would miss these keys.
  ASSERT_TRUE(device.SetLayout(7, last));
  EXPECT_FALSE(device.SetLayout(8, last));
  EXPECT_FALSE(device.SetLayout(-1, last));
  Press('Q');
  Press('W');
  Press('E');
  EXPECT_EQ(device.Read(), INPUT_UP | (1u << 6) | (1u << 31));

  KeyLayouts layouts;
  EXPECT_EQ(layouts.ReadLayout(0), 0u) << "a new set of layouts holds no key";
  // An index out of range reads as no key, just like an empty layout.
  EXPECT_EQ(layouts.ReadLayout(8), 0u);
}

TEST_F(InputDeviceTest, JoystickDeadZoneEdges) {
  struct Case {
    const char* what;
    uint32_t x, y;
    uint32_t want;
  };
  // A direction counts from a distance of exactly 5000 from the centre, so x = 37767 is right and
  // 37766 is not. The y axis grows downwards.
  const Case cases[] = {
      {"centre", kCentre, kCentre, 0},
      {"4999 right", kCentre + 4999, kCentre, 0},
      {"5000 right", kCentre + 5000, kCentre, INPUT_RIGHT},
      {"4999 left", kCentre - 4999, kCentre, 0},
      {"5000 left", kCentre - 5000, kCentre, INPUT_LEFT},
      {"4999 down", kCentre, kCentre + 4999, 0},
      {"5000 down", kCentre, kCentre + 5000, INPUT_DOWN},
      {"4999 up", kCentre, kCentre - 4999, 0},
      {"5000 up", kCentre, kCentre - 5000, INPUT_UP},
      {"top left corner", 0, 0, INPUT_LEFT | INPUT_UP},
      {"bottom right corner", 65535, 65535, INPUT_RIGHT | INPUT_DOWN},
  };
  // Connected before the device is made, so the device already reports the joystick before its
  // first Read.
  desk_->ConnectJoystick(0);
  InputDevice device(0);
  ASSERT_TRUE(device.JoystickPresent());
  EXPECT_EQ(device.Joystick().CenterX(), kCentre);
  EXPECT_EQ(device.Joystick().CenterY(), kCentre);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    desk_->SetJoystickPosition(0, c.x, c.y);
    EXPECT_EQ(device.Read(), c.want);
  }
}

TEST_F(InputDeviceTest, JoystickButtonsFollowTheDirectionFlags) {
  desk_->ConnectJoystick(1, 6);
  std::unique_ptr<InputDevice> device = GameDevice(1);
  // Button n sets flag bit n + 3: button 1 is the power hit at bit 4, button 2 the second button
  // at bit 5, and button 3 lands on bit 6, outside the press-only set.
  desk_->SetJoystickButtons(1, 0b000101);  // buttons 1 and 3
  EXPECT_EQ(device->Read(), INPUT_POWER | (1u << 6));
  EXPECT_EQ(device->Read(), 1u << 6) << "button 1 is press-only, button 3 is not";
  desk_->SetJoystickButtons(1, 0b000010);
  // Button 1 is seen up in this read, which is what lets it count again in the next one.
  EXPECT_EQ(device->Read(), INPUT_BUTTON2);
  desk_->SetJoystickButtons(1, 0b000011);
  EXPECT_EQ(device->Read(), INPUT_POWER) << "the second button is still held";
}

TEST_F(InputDeviceTest, KeyboardAndJoystickOfOneDeviceAddUp) {
  desk_->ConnectJoystick(0);
  desk_->ConnectJoystick(1);
  std::unique_ptr<InputDevice> left = GameDevice(0);
  std::unique_ptr<InputDevice> right = GameDevice(1);
  desk_->SetJoystickPosition(0, 0, kCentre);
  Press('Z');
  EXPECT_EQ(left->Read(), INPUT_LEFT | INPUT_POWER) << "the stick moves, the key hits";
  EXPECT_EQ(right->Read(), 0u) << "joystick 0 belongs to the left side alone";

  desk_->SetJoystickButtons(1, 1);
  Press(VK_RIGHT, true);
  EXPECT_EQ(right->Read(), INPUT_RIGHT | INPUT_POWER);
  // Keys and joystick are joined into one word before the press-only filter. The power bit was
  // already set by the joystick button, so Enter brings no new press; filtered apart, the two
  // would hit twice.
  Press(VK_RETURN);
  EXPECT_EQ(right->Read(), INPUT_RIGHT) << "a key adds nothing to a button already held";
}

TEST_F(InputDeviceTest, JoystickPluggedInLateIsUsedAndOnePulledOutReadsCentred) {
  // No joystick: the keyboard alone.
  InputDevice device(0);
  EXPECT_FALSE(device.JoystickPresent());
  device.SetLayout(0, KeyLayouts::GameLayout(0, 0));
  device.SetPressOnly(kGamePressOnly);
  Press('D');
  EXPECT_EQ(device.Read(), INPUT_LEFT);
  Release('D');

  // Plugged in while the game runs: read from the next frame on, about its own centre.
  desk_->ConnectJoystick(0);
  desk_->SetJoystickPosition(0, 65535, kCentre);
  desk_->SetJoystickButtons(0, 1);
  // No call announces the new joystick; Read finds it by itself and uses it in the same read.
  EXPECT_EQ(device.Read(), INPUT_RIGHT | INPUT_POWER);
  EXPECT_TRUE(device.JoystickPresent());
  EXPECT_EQ(device.Joystick().CenterX(), kCentre);

  // Pulled out while held right with the button down: nothing held, at once and after.
  desk_->DisconnectJoystick(0);
  // The last position and button must not linger, or the player would go on running right with no
  // stick attached.
  EXPECT_EQ(device.Read(), 0u);
  EXPECT_EQ(device.Read(), 0u);
  EXPECT_FALSE(device.JoystickPresent());

  // Back in with the button still down: a new press, and the stick about its centre again.
  desk_->ConnectJoystick(0);
  desk_->SetJoystickButtons(0, 1);
  // The reads without a joystick recorded the power bit as up, so the button counts as new. No
  // position was set after reconnecting, and the absence of a direction shows the stick starts
  // centred.
  EXPECT_EQ(device.Read(), INPUT_POWER);
  EXPECT_EQ(device.Read(), 0u);
}

TEST(InputFromFlags, PressOnlyButtonsAndTheRecordFromAHeldWord) {
  struct Step {
    uint32_t held;
    PlayerInput want;
  };
  // Power is new in the first step and held in the next two, so it counts once. The second button
  // is new in the third step. The fourth step has neither button, which is why both count again in
  // the fifth.
  const Step steps[] = {
      {INPUT_POWER | INPUT_LEFT, {-1, 0, 1, 0}},
      {INPUT_POWER | INPUT_LEFT | INPUT_RIGHT, {-1, 0, 0, 0}},
      {INPUT_POWER | INPUT_BUTTON2 | INPUT_UP | INPUT_DOWN, {0, -1, 0, 1}},
      {INPUT_DOWN | INPUT_RIGHT, {1, 1, 0, 0}},
      {INPUT_POWER | INPUT_BUTTON2, {0, 0, 1, 1}},
      {0, {0, 0, 0, 0}},
  };
  uint32_t previous = 0;
  int step = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(step++);
    const PlayerInput got = InputDevice::FromFlags(s.held, &previous);
    EXPECT_EQ(got.horizontal, s.want.horizontal);
    EXPECT_EQ(got.vertical, s.want.vertical);
    EXPECT_EQ(got.powerHit, s.want.powerHit);
    EXPECT_EQ(got.secondButton, s.want.secondButton);
    // The caller's word receives the held flags unfiltered, ready for the next call.
    EXPECT_EQ(previous, s.held);
  }
  // With a null pointer there is nothing to compare with, so a held button counts on this call
  // too.
  EXPECT_EQ(InputDevice::FromFlags(INPUT_POWER, nullptr).powerHit, 1) << "no memory: a press";
}

}  // namespace
}  // namespace pv
