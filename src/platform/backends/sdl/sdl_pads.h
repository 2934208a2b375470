#pragma once
// Pads through SDL's game-controller layer: a pad SDL knows (its own mapping database,
// SDL_GAMECONTROLLERCONFIG, or the player's mapping file) is read by what its buttons and
// sticks are, whatever the driver numbers them; any other joystick by its raw axes and buttons.
#include <string>

#include "platform/backend.h"

struct _SDL_Joystick;
struct _SDL_GameController;

namespace platform {

// Where a player adds mappings for a pad SDL does not know:
// $XDG_CONFIG_HOME/puffin-volley/gamecontrollerdb.txt ($HOME/.config when XDG_CONFIG_HOME is
// unset); empty when neither is set.
std::string PadMappingsPath();

// Adds the mappings of the file at `path`, SDL's own text form, one pad a line. A missing file
// is no mapping and no error; anything but a regular file, or one larger than a mapping file
// can be, is refused with one line in `error` (may be null). Never blocks on a FIFO.
bool LoadPadMappings(const std::string& path, std::string* error);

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
