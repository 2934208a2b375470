// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The line reading the game's own text files share (key files, settings).
#include <string_view>

namespace pv {

// `text` without the blanks before and after it.
inline std::string_view TrimBlanks(std::string_view text) {
  const char* const kBlank = " \t\r\v\f";
  const size_t first = text.find_first_not_of(kBlank);
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

}  // namespace pv
