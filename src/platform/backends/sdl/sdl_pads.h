// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pads through SDL's game-controller layer: a pad SDL knows (its own mapping database,
// SDL_GAMECONTROLLERCONFIG, or the player's mapping file) is read by what its buttons and
// sticks are, whatever the driver numbers them; any other joystick by its raw axes and buttons.
#include <cstdint>
#include <string>
#include <string_view>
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
  // A GUID's 16 bytes as two words, to key the tables.
  struct Guid {
    uint64_t first = 0;
    uint64_t second = 0;
    bool operator==(const Guid&) const = default;
  };
  struct GuidHash {
    size_t operator()(const Guid& guid) const {
      return static_cast<size_t>(guid.first * 0x9E3779B97F4A7C15ull ^ guid.second);
    }
  };
  static Guid FromBytes(const uint8_t (&bytes)[16]);
  // The same pad for SDL's loose match: without its CRC (bytes 2 and 3) and version (12, 13).
  static Guid Loosely(Guid guid);

  // The file, which the lines below point into.
  std::string text_;
  // The last line for each GUID, as SDL would keep it.
  std::unordered_map<Guid, std::string_view, GuidHash> lineByGuid_;
  // Each pad's GUIDs in the order the file first gives them, by the GUID taken loosely.
  std::unordered_map<Guid, std::vector<Guid>, GuidHash> guidsByPad_;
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
