// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file from arbitrary bytes: a file is taken whole or refused whole with one
// printable line naming its bad line, and what it gives is written and read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  pv::Settings settings;
  std::string error;
  if (!pv::ParseSettings(text, &settings, &error)) {
    if (settings != pv::Settings{} || error.rfind("line ", 0) != 0 ||
        error.find('\n') != std::string::npos) {
      std::abort();
    }
    for (const char c : error) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
        std::abort();
      }
    }
    return 0;
  }
  // The written text reads back to settings that write the same text (a key given twice to an
  // action is written once, so the keys compare as written, not layout by layout).
  const std::string written = pv::FormatSettings(settings);
  pv::Settings back;
  if (!pv::ParseSettings(written, &back, &error) || pv::FormatSettings(back) != written) {
    std::abort();
  }
  back.keys = settings.keys;
  if (back != settings) {
    std::abort();
  }
  return 0;
}
