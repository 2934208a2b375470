// SPDX-License-Identifier: GPL-3.0-or-later
// The players' key file from arbitrary bytes: a file is taken whole or refused whole, and the
// refusal is one printable line (valid UTF-8) that names the bad line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/Utf8.h"
#include "input/KeyFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const pv::KeyAssignment defaults = pv::DefaultKeyAssignment();
  pv::KeyAssignment keys = defaults;
  std::string error;
  if (pv::ParseKeyFile(text, &keys, &error)) {
    return 0;
  }
  if (keys != defaults || error.rfind("line ", 0) != 0) {
    std::abort();
  }
  // Printable: no control character, and bytes beyond ASCII only as the player's own UTF-8.
  for (const char c : error) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      std::abort();
    }
  }
  if (!pv::IsValidUtf8(error)) {
    std::abort();
  }
  return 0;
}
