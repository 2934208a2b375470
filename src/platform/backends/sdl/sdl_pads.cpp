#include "platform/backends/sdl/sdl_pads.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace platform {
namespace {

// SDL's own database, every pad it knows, is about 400 KiB; a player's file is far smaller.
constexpr off_t kMaxMappingFileBytes = 4 * 1024 * 1024;

// The buttons in the order the game numbers them: the power hit, the second button, the rest.
// The d-pad is not among them: it moves the puffin.
constexpr SDL_GameControllerButton kButtonOrder[] = {
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_GUIDE,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_MISC1,
    SDL_CONTROLLER_BUTTON_PADDLE1,
    SDL_CONTROLLER_BUTTON_PADDLE2,
    SDL_CONTROLLER_BUTTON_PADDLE3,
    SDL_CONTROLLER_BUTTON_PADDLE4,
    SDL_CONTROLLER_BUTTON_TOUCHPAD,
};

uint32_t FromSdlAxis(int16_t value) {
  return static_cast<uint32_t>(static_cast<int32_t>(value) + 32768);
}

// The d-pad, where pressed, gives the axis its end; otherwise the stick's position.
uint32_t DpadOrStick(SDL_GameController* pad, SDL_GameControllerButton low,
                     SDL_GameControllerButton high, SDL_GameControllerAxis axis) {
  if (SDL_GameControllerGetButton(pad, low) != 0) {
    return 0;
  }
  if (SDL_GameControllerGetButton(pad, high) != 0) {
    return 65535;
  }
  return FromSdlAxis(SDL_GameControllerGetAxis(pad, axis));
}

// One mapping a line, as SDL writes them; a line for another system is skipped, and one
// without a system named is taken as written for this one. SDL skips what it cannot read.
void AddPadMappings(const std::string& text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      end = text.size();
    }
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    const size_t system = line.find("platform:");
    if (line.empty() || line[0] == '#' ||
        (system != std::string::npos && line.compare(system, 15, "platform:Linux,") != 0 &&
         line.compare(system, line.size() - system, "platform:Linux") != 0)) {
      continue;
    }
    SDL_GameControllerAddMapping(line.c_str());
  }
}

}  // namespace

std::string PadMappingsPath() {
  const char* config = SDL_getenv("XDG_CONFIG_HOME");
  std::string folder;
  if (config != nullptr && config[0] == '/') {
    folder = config;
  } else {
    const char* home = SDL_getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
      return {};
    }
    folder = std::string(home) + "/.config";
  }
  return folder + "/puffin-volley/gamecontrollerdb.txt";
}

bool LoadPadMappings(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error != nullptr) {
      *error = path + ": " + why;
    }
    return false;
  };
  if (path.empty()) {
    return true;
  }
  // Without blocking: a FIFO put in its place must not stop the game.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return errno == ENOENT ? true : fail(std::strerror(errno));
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return fail("not a regular file");
  }
  if (info.st_size > kMaxMappingFileBytes) {
    close(fd);
    return fail("too large for a mapping file");
  }
  std::vector<char> bytes(static_cast<size_t>(info.st_size));
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;
    }
    got += static_cast<size_t>(n);
  }
  close(fd);
  bytes.resize(got);
  AddPadMappings(std::string(bytes.begin(), bytes.end()));
  return true;
}

PadSlot::~PadSlot() {
  Close();
}

bool PadSlot::Open(int device) {
  Close();
  if (SDL_IsGameController(device) == SDL_TRUE) {
    controller_ = SDL_GameControllerOpen(device);
    joystick_ = controller_ != nullptr ? SDL_GameControllerGetJoystick(controller_) : nullptr;
  }
  if (joystick_ == nullptr) {
    // A pad whose mapping does not open is still a joystick.
    if (controller_ != nullptr) {
      SDL_GameControllerClose(controller_);
      controller_ = nullptr;
    }
    joystick_ = SDL_JoystickOpen(device);
  }
  return joystick_ != nullptr;
}

void PadSlot::Close() {
  if (controller_ != nullptr) {
    SDL_GameControllerClose(controller_);
  } else if (joystick_ != nullptr) {
    SDL_JoystickClose(joystick_);
  }
  controller_ = nullptr;
  joystick_ = nullptr;
}

bool PadSlot::Attached() const {
  return joystick_ != nullptr && SDL_JoystickGetAttached(joystick_) == SDL_TRUE;
}

int32_t PadSlot::InstanceId() const {
  return joystick_ != nullptr ? SDL_JoystickInstanceID(joystick_) : -1;
}

void PadSlot::Read(JoystickState* state) const {
  *state = JoystickState{};
  if (joystick_ == nullptr) {
    return;
  }
  state->connected = true;
  const char* name =
      controller_ != nullptr ? SDL_GameControllerName(controller_) : SDL_JoystickName(joystick_);
  SDL_strlcpy(state->name, name != nullptr ? name : "", sizeof state->name);
  if (controller_ != nullptr) {
    state->axisCount = 2;
    state->buttonCount = static_cast<int32_t>(std::size(kButtonOrder));
    state->x = DpadOrStick(controller_, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
                           SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_AXIS_LEFTX);
    state->y = DpadOrStick(controller_, SDL_CONTROLLER_BUTTON_DPAD_UP,
                           SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_AXIS_LEFTY);
    for (size_t bit = 0; bit < std::size(kButtonOrder); ++bit) {
      if (SDL_GameControllerGetButton(controller_, kButtonOrder[bit]) != 0) {
        state->buttons |= 1u << bit;
      }
    }
    return;
  }
  state->axisCount = SDL_JoystickNumAxes(joystick_);
  state->buttonCount = SDL_JoystickNumButtons(joystick_);
  if (state->axisCount > 0) {
    state->x = FromSdlAxis(SDL_JoystickGetAxis(joystick_, 0));
  }
  if (state->axisCount > 1) {
    state->y = FromSdlAxis(SDL_JoystickGetAxis(joystick_, 1));
  }
  for (int32_t b = 0; b < std::min(state->buttonCount, 32); ++b) {
    if (SDL_JoystickGetButton(joystick_, b) != 0) {
      state->buttons |= 1u << b;
    }
  }
}

}  // namespace platform
