// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/backends/sdl/sdl_pads.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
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

int HexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// A line's pad: the 16 bytes of the GUID before its first comma, as SDL reads them. False for
// a line without 32 hex digits there, which names no pad.
bool LineGuid(std::string_view line, uint8_t (&guid)[16]) {
  if (line.size() <= 32 || line[32] != ',') {
    return false;
  }
  for (size_t i = 0; i < 16; ++i) {
    const int high = HexDigit(line[2 * i]);
    const int low = HexDigit(line[2 * i + 1]);
    if (high < 0 || low < 0) {
      return false;
    }
    guid[i] = static_cast<uint8_t>(high << 4 | low);
  }
  return true;
}

// Whether SDL on this system reads the line: one for another system is skipped, and one without
// a system named is taken as written for this one.
bool ForThisSystem(std::string_view line) {
  const size_t system = line.find("platform:");
  return system == std::string_view::npos || line.compare(system, 15, "platform:Linux,") == 0 ||
         line.substr(system) == "platform:Linux";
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
  text_.clear();
  lineByGuid_.clear();
  guidsByPad_.clear();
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
  text_.assign(static_cast<size_t>(info.st_size), '\0');
  size_t got = 0;
  while (got < text_.size()) {
    const ssize_t n = read(fd, text_.data() + got, text_.size() - got);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;
    }
    got += static_cast<size_t>(n);
  }
  close(fd);
  text_.resize(got);
  lineByGuid_.reserve(text_.size() / 64);  // a mapping line is longer
  guidsByPad_.reserve(text_.size() / 64);
  const std::string_view text = text_;
  size_t start = 0;
  uint8_t bytes[16];
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (line.empty() || line[0] == '#' || !ForThisSystem(line) || !LineGuid(line, bytes)) {
      continue;
    }
    const Guid guid = FromBytes(bytes);
    auto [at, added] = lineByGuid_.try_emplace(guid, line);
    if (added) {
      guidsByPad_[Loosely(guid)].push_back(guid);
    } else {
      at->second = line;
    }
  }
  return true;
}

PadMappings::Guid PadMappings::FromBytes(const uint8_t (&bytes)[16]) {
  Guid guid;
  std::memcpy(&guid.first, bytes, 8);
  std::memcpy(&guid.second, bytes + 8, 8);
  return guid;
}

PadMappings::Guid PadMappings::Loosely(Guid guid) {
  uint8_t bytes[16];
  std::memcpy(bytes, &guid.first, 8);
  std::memcpy(bytes + 8, &guid.second, 8);
  for (const size_t i : {2, 3, 12, 13}) {
    bytes[i] = 0;
  }
  return FromBytes(bytes);
}

void PadMappings::AddFor(const uint8_t (&guid)[16]) const {
  const auto found = guidsByPad_.find(Loosely(FromBytes(guid)));
  if (found == guidsByPad_.end()) {
    return;
  }
  // SDL chooses among them as it would among the whole file's; it skips what it cannot read.
  const std::vector<Guid>& guids = found->second;
  const size_t first = guids.size() > kMaxLinesForOnePad ? guids.size() - kMaxLinesForOnePad : 0;
  for (size_t i = first; i < guids.size(); ++i) {
    SDL_GameControllerAddMapping(std::string(lineByGuid_.at(guids[i])).c_str());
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
