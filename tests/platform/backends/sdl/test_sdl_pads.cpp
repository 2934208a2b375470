// SPDX-License-Identifier: GPL-3.0-or-later
// Pads through SDL's game-controller layer, on SDL's virtual joysticks: whatever the driver
// numbers a pad's buttons and however its d-pad reports, the south button hits, the east one is
// the second button and the d-pad and the left stick move; the mapping comes from SDL, from
// SDL_GAMECONTROLLERCONFIG or from the player's file.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "input/InputDevice.h"
#include "platform/backends/sdl/sdl_backend.h"
#include "platform/backends/sdl/sdl_pads.h"
#include "platform/joystick.h"

namespace {

using platform::JoystickState;

constexpr uint32_t kLow = 0;       // left, or up
constexpr uint32_t kHigh = 65535;  // right, or down
constexpr uint32_t kCentre = 32768;

class SdlPadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_GAMECONTROLLERCONFIG");
    config_ = ::testing::TempDir() + "pv-pads-" + std::to_string(getpid());
    mkdir(config_.c_str(), 0700);
    mkdir((config_ + "/puffin-volley").c_str(), 0700);
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    std::remove(MappingFile().c_str());
  }
  void TearDown() override {
    std::remove(MappingFile().c_str());
    unsetenv("SDL_GAMECONTROLLERCONFIG");
  }

  std::string MappingFile() const { return config_ + "/puffin-volley/gamecontrollerdb.txt"; }

  static std::unique_ptr<platform::Backend> StartBackend() {
    std::string error;
    std::unique_ptr<platform::Backend> backend = platform::CreateSdlBackend(&error);
    EXPECT_NE(backend, nullptr) << error;
    return backend;
  }

  std::string config_;
};

// A virtual pad of its own name, so that its GUID (and so its mapping) is its own.
int AttachPad(SDL_JoystickType type, const char* name, int axes, int buttons, int hats) {
  SDL_VirtualJoystickDesc desc;
  SDL_zero(desc);
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = static_cast<Uint16>(type);
  desc.naxes = static_cast<Uint16>(axes);
  desc.nbuttons = static_cast<Uint16>(buttons);
  desc.nhats = static_cast<Uint16>(hats);
  desc.vendor_id = 0x7076;  // "pv"
  desc.product_id = 0x0001;
  desc.name = name;
  return SDL_JoystickAttachVirtualEx(&desc);
}

std::string GuidOf(int device) {
  char guid[33] = {};
  SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(device), guid, sizeof guid);
  return guid;
}

TEST_F(SdlPadsTest, ButtonsAndDpadAreReadByWhatTheyAreWhateverTheDriverNumbersThem) {
  // A hat pad whose driver numbers its face buttons east, west, south, north.
  const char* kShuffled =
      "a:b2,b:b0,x:b1,y:b3,leftx:a0,lefty:a1,dpup:h0.1,dpright:h0.2,"
      "dpdown:h0.4,dpleft:h0.8,";
  enum class From { Sdl, Environment, File, Nowhere };
  struct Press {
    int hat;         // SDL_HAT_*, on hat 0 when the pad has one
    int button;      // the driver's number
    int dpadButton;  // a d-pad reported as a button, or -1
    int16_t stickX;
    uint32_t wantX, wantY, wantButtons;
  };
  struct Case {
    const char* what;
    From from;
    SDL_JoystickType type;
    int axes, buttons, hats;
    Press presses[3];
  };
  const Case cases[] = {
      // SDL's own mapping of a virtual pad: the d-pad is buttons 11 to 14.
      {"SDL's mapping, d-pad buttons",
       From::Sdl,
       SDL_JOYSTICK_TYPE_GAMECONTROLLER,
       6,
       15,
       0,
       {{SDL_HAT_CENTERED, 0, 14, 0, kHigh, kCentre, 0b01},
        {SDL_HAT_CENTERED, 1, 13, 32767, kLow, kCentre, 0b10},  // the d-pad wins over the stick
        {SDL_HAT_CENTERED, 1, -1, -32768, kLow, kCentre, 0b10}}},
      {"a hat and shuffled buttons, from SDL_GAMECONTROLLERCONFIG",
       From::Environment,
       SDL_JOYSTICK_TYPE_ARCADE_STICK,
       2,
       4,
       1,
       {{SDL_HAT_LEFT, 2, -1, 0, kLow, kCentre, 0b01},  // driver's 2 is south: the power hit
        {SDL_HAT_DOWN, 0, -1, 0, kCentre, kHigh, 0b10},
        {SDL_HAT_RIGHTUP, 1, -1, 0, kHigh, kLow, 0b100}}},
      {"a hat and shuffled buttons, from the player's file",
       From::File,
       SDL_JOYSTICK_TYPE_ARCADE_STICK,
       2,
       4,
       1,
       {{SDL_HAT_LEFT, 2, -1, 0, kLow, kCentre, 0b01},
        {SDL_HAT_UP, 0, -1, -32768, kLow, kLow, 0b10},  // stick left, hat up
        {SDL_HAT_CENTERED, 3, -1, 0, kCentre, kCentre, 0b1000}}},
      // No mapping anywhere: the raw axes and buttons, the hat unused.
      {"a plain joystick",
       From::Nowhere,
       SDL_JOYSTICK_TYPE_ARCADE_STICK,
       2,
       4,
       1,
       {{SDL_HAT_LEFT, 2, -1, 0, kCentre, kCentre, 0b100},
        {SDL_HAT_CENTERED, 0, -1, -32768, kLow, kCentre, 0b1},
        {SDL_HAT_UP, 1, -1, 32767, kHigh, kCentre, 0b10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The pad's GUID first; SDL reads SDL_GAMECONTROLLERCONFIG when its joysticks start.
    const std::string name = std::string("Test pad ") + c.what;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    const std::string guid = GuidOf(AttachPad(c.type, name.c_str(), c.axes, c.buttons, c.hats));
    const std::string mapping = guid + ",Test pad," + kShuffled;
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    if (c.from == From::Environment) {
      setenv("SDL_GAMECONTROLLERCONFIG", mapping.c_str(), 1);
    } else if (c.from == From::File) {
      // Written by hand, with no system named; then one for another system, which would win.
      std::ofstream(MappingFile()) << "# the player's own pads\n"
                                   << mapping << "\r\n"
                                   << guid << ",Elsewhere,a:b3,platform:Windows,\n";
    }
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    const int device = AttachPad(c.type, name.c_str(), c.axes, c.buttons, c.hats);
    ASSERT_GE(device, 0) << SDL_GetError();
    std::unique_ptr<platform::Backend> backend = StartBackend();
    ASSERT_NE(backend, nullptr);
    JoystickState state;
    ASSERT_TRUE(backend->GetJoystick(0, &state));  // opens it
    SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    ASSERT_NE(stick, nullptr);
    for (const Press& press : c.presses) {
      for (int b = 0; b < c.buttons; ++b) {
        SDL_JoystickSetVirtualButton(stick, b, b == press.button || b == press.dpadButton);
      }
      if (c.hats > 0) {
        SDL_JoystickSetVirtualHat(stick, 0, static_cast<Uint8>(press.hat));
      }
      SDL_JoystickSetVirtualAxis(stick, 0, press.stickX);
      ASSERT_TRUE(backend->GetJoystick(0, &state));
      EXPECT_EQ(state.x, press.wantX);
      EXPECT_EQ(state.y, press.wantY);
      EXPECT_EQ(state.buttons, press.wantButtons);
    }
    unsetenv("SDL_GAMECONTROLLERCONFIG");
    std::remove(MappingFile().c_str());
    backend.reset();  // SDL_Quit: every virtual pad goes with it
  }
}

TEST_F(SdlPadsTest, APadPulledOutWhileHeldReadsCentredAtOnceAndOnePluggedInLateIsUsed) {
  platform::InstallBackend(StartBackend());
  JoystickState state;
  if (platform::CurrentBackend().GetJoystick(0, &state)) {
    GTEST_SKIP() << "a real joystick is connected: " << state.name;
  }
  pv::InputDevice left(0);
  left.SetPressOnly(pv::kGamePressOnly);
  EXPECT_EQ(left.Read(), 0u);

  const int device = AttachPad(SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                               "A late pad whose name is longer than its record", 6, 15, 0);
  ASSERT_GE(device, 0) << SDL_GetError();
  SDL_Joystick* stick = SDL_JoystickOpen(device);
  ASSERT_NE(stick, nullptr);
  SDL_JoystickSetVirtualButton(stick, 14, SDL_PRESSED);  // d-pad right
  SDL_JoystickSetVirtualButton(stick, 0, SDL_PRESSED);   // south
  EXPECT_EQ(left.Read(), pv::INPUT_RIGHT | pv::INPUT_POWER);
  EXPECT_EQ(left.Read(), pv::INPUT_RIGHT);
  platform::JOYCAPSA caps;
  ASSERT_EQ(platform::joyGetDevCapsA(0, &caps, sizeof caps), platform::JOYERR_NOERROR);
  EXPECT_STREQ(caps.szPname, "A late pad whose name is longer") << "cut to its 31 bytes";

  SDL_JoystickClose(stick);
  SDL_JoystickDetachVirtual(device);
  EXPECT_EQ(left.Read(), 0u) << "no puffin walks into the net on a pad that is gone";
  EXPECT_EQ(left.Read(), 0u);
  platform::InstallBackend(nullptr);
}

TEST_F(SdlPadsTest, APadPluggedInBeforeTheStartIsFoundOnceTheFirstPictureIsUp) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  ASSERT_GE(AttachPad(SDL_JOYSTICK_TYPE_GAMECONTROLLER, "Plugged in before", 6, 15, 0), 0)
      << SDL_GetError();
  std::unique_ptr<platform::Backend> backend = StartBackend();
  ASSERT_NE(backend, nullptr);
  platform::StartSdlPadsAfterFirstPicture(*backend);
  JoystickState state;
  EXPECT_FALSE(backend->GetJoystick(0, &state)) << "read before any picture";

  platform::NativeWindowParams params;
  params.title = "Puffin Volley";
  params.width = 432;
  params.height = 304;
  const platform::NativeWindowId window = backend->CreateNativeWindow(params);
  ASSERT_NE(window, 0u);
  EXPECT_FALSE(backend->GetJoystick(0, &state)) << "read with the window up, before its picture";
  const uint32_t pixel = 0x00FF0000;
  platform::PixelLayer layer{&pixel, 1, 1, 1, 0, 0, 432, 304, 1};
  backend->PresentNativeWindow(window, platform::WindowImage{432, 304, 0, &layer, 1});
  ASSERT_TRUE(backend->GetJoystick(0, &state));
  EXPECT_STREQ(state.name, "Plugged in before");
  backend->DestroyNativeWindow(window);
}

TEST_F(SdlPadsTest, MappingFileThatIsNotAFileIsRefusedWithoutWaiting) {
  std::string error;
  EXPECT_TRUE(platform::PadMappings().Load(config_ + "/none.txt", &error))
      << "missing: no mappings";
  EXPECT_TRUE(error.empty());

  const std::string fifo = config_ + "/fifo.txt";
  std::remove(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(platform::PadMappings().Load(fifo, &error));
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
  std::remove(fifo.c_str());

  error.clear();
  EXPECT_FALSE(platform::PadMappings().Load(config_, &error)) << "a folder";
  EXPECT_FALSE(error.empty());

  // Lines SDL cannot read are skipped: the game starts as without the file.
  ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  std::ofstream(MappingFile()) << "not a mapping\n\x01\x02\xff garbage,,,\n";
  EXPECT_TRUE(platform::PadMappings().Load(MappingFile(), &error)) << error;
  SDL_Quit();
}

// A mapping file of the largest size read, its pad's line the last of tens of thousands for
// other pads: that pad is read by its mapping, and SDL is handed no mapping of a pad that is
// not there (each one SDL holds makes the next one slower to take). A byte more is refused.
TEST_F(SdlPadsTest, AFileOfTheLargestSizeGivesThePadItsMappingAndOneByteMoreIsRefused) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  const std::string guid =
      GuidOf(AttachPad(SDL_JOYSTICK_TYPE_ARCADE_STICK, "Big file pad", 2, 4, 0));
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  // The pad's buttons 0 and 1 swapped: its button 1 is the power hit (south).
  const std::string mine = guid + ",Big file pad,a:b1,b:b0,leftx:a0,lefty:a1,\n";
  for (const int64_t size :
       {platform::PadMappings::kMaxFileBytes, platform::PadMappings::kMaxFileBytes + 1}) {
    SCOPED_TRACE(size);
    std::string text;
    char other[160];
    for (uint32_t i = 0; text.size() + 200 < static_cast<size_t>(size) - mine.size(); ++i) {
      std::snprintf(other, sizeof other,
                    "03000000%04x0000%04x000000000000,Other pad %u,a:b0,b:b1,leftx:a0,lefty:a1,"
                    "platform:Linux,\n",
                    i & 0xFFFF, i >> 16, i);
      text += other;
    }
    text += "#";
    text.append(static_cast<size_t>(size) - mine.size() - text.size() - 1, '-');
    text += "\n" + mine;
    ASSERT_EQ(static_cast<int64_t>(text.size()), size);
    std::ofstream(MappingFile(), std::ios::binary) << text;

    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    const int device = AttachPad(SDL_JOYSTICK_TYPE_ARCADE_STICK, "Big file pad", 2, 4, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    std::unique_ptr<platform::Backend> backend = StartBackend();
    ASSERT_NE(backend, nullptr);
    const int sdlOwn = SDL_GameControllerNumMappings();
    testing::internal::CaptureStderr();
    JoystickState state;
    ASSERT_TRUE(backend->GetJoystick(0, &state));
    const std::string said = testing::internal::GetCapturedStderr();
    SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    ASSERT_NE(stick, nullptr);
    SDL_JoystickSetVirtualButton(stick, 1, SDL_PRESSED);
    ASSERT_TRUE(backend->GetJoystick(0, &state));
    if (size == platform::PadMappings::kMaxFileBytes) {
      EXPECT_EQ(said, "");
      EXPECT_EQ(state.buttons, 0b01u) << "its button 1 is the power hit, by the file's mapping";
      EXPECT_LE(SDL_GameControllerNumMappings(), sdlOwn + 1) << "only this pad's mapping";
    } else {
      EXPECT_EQ(said, "puffin-volley: " + MappingFile() +
                          ": too large for a mapping file; its pad mappings are not used\n");
      EXPECT_EQ(state.buttons, 0b10u) << "without a mapping, button 1 is the second button";
    }
    backend.reset();
  }
}

TEST(PadMappingsPath, FollowsXdgConfigHomeThenHome) {
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(platform::PadMappingsPath(), "/cfg/puffin-volley/gamecontrollerdb.txt");
  setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored, as the desktop does
  setenv("HOME", "/home/p", 1);
  EXPECT_EQ(platform::PadMappingsPath(), "/home/p/.config/puffin-volley/gamecontrollerdb.txt");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(platform::PadMappingsPath(), "/home/p/.config/puffin-volley/gamecontrollerdb.txt");
}

}  // namespace
