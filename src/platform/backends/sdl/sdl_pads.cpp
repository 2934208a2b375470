// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/backends/sdl/sdl_pads.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

namespace platform {
namespace {

// Lines for one pad that SDL is given at most: a file names a pad's GUID once or twice.
constexpr size_t kMaxLinesForOnePad = 16;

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

// A line's pad: its GUID's 16 bytes as written, and the same without the CRC (bytes 2 and 3)
// and version (12 and 13) that SDL may match loosely. False for a line without 32 hex digits
// before its first comma, which names no pad.
bool LineGuid(const std::string& line, std::string* exact, std::string* loose) {
  const size_t comma = line.find(',');
  if (comma != 32) {
    return false;
  }
  for (size_t i = 0; i < 32; ++i) {
    if (std::isxdigit(static_cast<unsigned char>(line[i])) == 0) {
      return false;
    }
  }
  const SDL_JoystickGUID guid = SDL_JoystickGetGUIDFromString(line.substr(0, 32).c_str());
  exact->assign(reinterpret_cast<const char*>(guid.data), sizeof guid.data);
  *loose = *exact;
  for (const size_t i : {2, 3, 12, 13}) {
    (*loose)[i] = 0;
  }
  return true;
}

// Whether SDL on this system reads the line: one for another system is skipped, and one without
// a system named is taken as written for this one.
bool ForThisSystem(const std::string& line) {
  const size_t system = line.find("platform:");
  return system == std::string::npos || line.compare(system, 15, "platform:Linux,") == 0 ||
         line.compare(system, line.size() - system, "platform:Linux") == 0;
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

bool PadMappings::Load(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error != nullptr) {
      *error = path + ": " + why;
    }
    return false;
  };
  pads_.clear();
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
  if (info.st_size > kMaxFileBytes) {
    close(fd);
    return fail("too large for a mapping file");
  }
  std::string text(static_cast<size_t>(info.st_size), '\0');
  size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;
    }
    got += static_cast<size_t>(n);
  }
  close(fd);
  text.resize(got);
  pads_.reserve(text.size() / 64);  // a mapping line is longer
  size_t start = 0;
  std::string exact;
  std::string loose;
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
    if (line.empty() || line[0] == '#' || !ForThisSystem(line) || !LineGuid(line, &exact, &loose)) {
      continue;
    }
    PadLines& pad = pads_[loose];
    auto [at, added] = pad.lineByGuid.try_emplace(exact);
    if (added) {
      pad.guids.push_back(exact);
    }
    at->second = std::move(line);
  }
  return true;
}

void PadMappings::AddFor(const uint8_t (&guid)[16]) const {
  std::string loose(reinterpret_cast<const char*>(guid), sizeof guid);
  for (const size_t i : {2, 3, 12, 13}) {
    loose[i] = 0;
  }
  const auto found = pads_.find(loose);
  if (found == pads_.end()) {
    return;
  }
  // SDL chooses among them as it would among the whole file's; it skips what it cannot read.
  const std::vector<std::string>& guids = found->second.guids;
  const size_t first = guids.size() > kMaxLinesForOnePad ? guids.size() - kMaxLinesForOnePad : 0;
  for (size_t i = first; i < guids.size(); ++i) {
    SDL_GameControllerAddMapping(found->second.lineByGuid.at(guids[i]).c_str());
  }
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
