// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Utf8.h"

namespace pv {
namespace {

// A strict decoder takes one character per call, and the two whole-text functions loop over it:
// the check stops at the first failure, while the conversion ignores the result and keeps the
// replacement.
constexpr char32_t kReplacement = 0xFFFD;

// Moving only one byte keeps the callers' loops advancing and lets the next byte be tried as a
// lead.
bool Invalid(size_t* i, char32_t* c) {
  ++*i;
  *c = kReplacement;
  return false;
}

}  // namespace

bool DecodeUtf8(std::string_view s, size_t* i, char32_t* c) {
  const unsigned char lead = static_cast<unsigned char>(s[*i]);
  size_t extra = 0;
  char32_t cp = 0;
  char32_t least = 0;
  if (lead < 0x80) {
    ++*i;
    *c = lead;
    return true;
  } else if (lead >= 0xC2 && lead < 0xE0) {
    extra = 1, cp = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    extra = 2, cp = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead < 0xF5) {
    extra = 3, cp = lead & 0x07, least = 0x10000;
  } else {
    return Invalid(i, c);
  }
  // The bytes left include the lead, so E2 82 at the end (2 <= 2) is truncated.
  if (s.size() - *i <= extra) {
    return Invalid(i, c);
  }
  for (size_t k = 1; k <= extra; ++k) {
    const unsigned char next = static_cast<unsigned char>(s[*i + k]);
    if ((next & 0xC0) != 0x80) {
      return Invalid(i, c);
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  // `least` rejects overlong forms: E0 80 80 gives 0, below 0x800.
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) {
    return Invalid(i, c);
  }
  *i += extra + 1;
  *c = cp;
  return true;
}

bool IsValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    char32_t c = 0;
    if (!DecodeUtf8(s, &i, &c)) {
      return false;
    }
  }
  return true;
}

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    char32_t c = 0;
    DecodeUtf8(s, &i, &c);
    out.push_back(c);
  }
  return out;
}

}  // namespace pv
