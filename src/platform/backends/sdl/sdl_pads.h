// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pads through SDL's game-controller layer: a pad SDL knows (its own mapping database,
// SDL_GAMECONTROLLERCONFIG, or the player's mapping file) is read by what its buttons and
// sticks are, whatever the driver numbers them; any other joystick by its raw axes and buttons.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/backend.h"

// NOLINTBEGIN(bugprone-reserved-identifier): SDL names them so.
struct _SDL_Joystick;
struct _SDL_GameController;
// NOLINTEND(bugprone-reserved-identifier)

namespace platform {

// Where a player adds mappings for a pad SDL does not know:
// $XDG_CONFIG_HOME/puffin-volley/gamecontrollerdb.txt ($HOME/.config when XDG_CONFIG_HOME is
// unset); empty when neither is set.
std::string PadMappingsPath();

// The player's mapping file, SDL's own text form, one pad a line. SDL takes a mapping in time
// that grows with every mapping it holds, so a file of thousands would hold the game up for
// seconds: the file is read once into a table by pad, and a pad's lines go to SDL only when
// that pad is found.
class PadMappings {
 public:
  // Reads the file at `path`. A missing file is no mapping and no error; anything but a regular
  // file, or one larger than a mapping file can be, is refused with one line in `error` (may be
  // null). Never blocks on a FIFO.
  bool Load(const std::string& path, std::string* error);
  // Hands SDL the file's mappings that can be those of the pad whose GUID is `guid`.
  void AddFor(const uint8_t (&guid)[16]) const;

  // The largest mapping file read: SDL's own database, every pad it knows, is about 400 KiB.
  static constexpr int64_t kMaxFileBytes = 4 * 1024 * 1024;

 private:
  // The file's lines by the pad they are for, without the parts SDL matches loosely (its CRC
  // and version); each pad's own GUIDs in the order the file first gives them, the last line
  // for one of them winning as it would in SDL.
  struct PadLines {
    std::vector<std::string> guids;
    std::unordered_map<std::string, std::string> lineByGuid;
  };
  std::unordered_map<std::string, PadLines> pads_;
};

// A joystick in one player slot: a game controller when SDL has a mapping for it, otherwise
// the plain joystick.
class PadSlot {
 public:
  PadSlot() = default;
  ~PadSlot();
  PadSlot(const PadSlot&) = delete;
  PadSlot& operator=(const PadSlot&) = delete;

  // Opens SDL's joystick device `device`; false when it cannot be opened.
  bool Open(int device);
  void Close();
  bool IsOpen() const { return joystick_ != nullptr; }
  // False once the pad has been pulled out.
  bool Attached() const;
  int32_t InstanceId() const;

  // Its state now: a game controller's left stick and d-pad drive X and Y (the d-pad wins
  // while pressed), its south button is button 1 and its east one button 2, then west,
  // north and the rest in SDL's order; a plain joystick's axes 0 and 1 and its buttons.
  void Read(JoystickState* state) const;

 private:
  _SDL_Joystick* joystick_ = nullptr;
  _SDL_GameController* controller_ = nullptr;  // null for a plain joystick
};

}  // namespace platform
