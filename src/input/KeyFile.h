// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The players' own keys, read from a small text file. Each line gives one key to one action of
// one side, by the key's SDL name:
//
//   # comments start with '#'
//   left.jump = W
//   right.power = Keypad Enter
//   right.power = Space        (a second line gives the action a second key)
//   left.second = none         (no key at all)
//
// Sides are left and right; actions left, right, jump, down, power and second (the second
// button). An action the file names loses its default keys for those its lines give, up to
// eight; every other action keeps its default keys. Names match without regard to case.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "input/KeyLayouts.h"

namespace pv {

// Both sides' keyboard layouts: [side][layout], all eight an input device reads.
using KeyAssignment = std::array<std::array<KeyLayout, KeyLayouts::kLayoutCount>, 2>;

// The default keys: layouts 0 and 1 of each side, the others empty.
KeyAssignment DefaultKeyAssignment();

// False with `error` set to "line N: why" (one line) for the first bad line; `keys` is then
// left as it was.
bool ParseKeyFile(std::string_view text, KeyAssignment* keys, std::string* error);

// The distinct keys of one action (0 jump .. 5 second button) of one side, in layout order.
std::vector<uint8_t> ActionKeys(const KeyAssignment& keys, int32_t side, int32_t action);
// Those keys by name joined with '/' ("F/V"), "?" for a key without a name; empty for none.
std::string ActionKeyNames(const KeyAssignment& keys, int32_t side, int32_t action);

// The lines of a key file that give `keys` where they differ from the default keys, one key a
// line ("left.jump = W", "right.second = none"), as ParseKeyFile reads them back.
std::string KeyFileLines(const KeyAssignment& keys);

// Reads and parses the file at `path`; the error names the file.
bool ReadKeyFile(const std::string& path, KeyAssignment* keys, std::string* error);

}  // namespace pv
