#pragma once
// The keys by name: the names SDL gives the keys (its key-name spellings), each with the
// virtual-key code the real backend reports for that key. Players name their own keys this way.
#include <span>
#include <string_view>

#include "platform/wintypes.h"

namespace platform {

struct KeyName {
  const char* name;
  BYTE vk;
};

// Every key the real backend has a code for and SDL a name for. Several names can share a code:
// both Enter keys are VK_RETURN, both Ctrl keys VK_CONTROL.
std::span<const KeyName> KeyNames();

// The code of the key called `name`, matched without regard to case; 0 for a name not known.
BYTE VirtualKeyFromName(std::string_view name);

}  // namespace platform
