// SPDX-License-Identifier: GPL-3.0-or-later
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

// Whether two names are the same without regard to the case of A to Z (bytes beyond ASCII as
// they stand), as key names and the words around them in a key file are matched.
bool SameName(std::string_view a, std::string_view b);

// The first name of the key with code `vk`; nullptr for a code no key name has.
const char* NameOfVirtualKey(BYTE vk);

// The code of the key called `name`, matched without regard to case; 0 for a name not known.
BYTE VirtualKeyFromName(std::string_view name);

}  // namespace platform
