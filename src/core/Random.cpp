// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Random.h"

namespace pv {
namespace {
uint32_t gState = 1;
}

int32_t random() {
  gState = gState * 214013u + 2531011u;  // wraps modulo 2^32 by design
  return static_cast<int32_t>((gState >> 16) & 32767u);
}

uint32_t RandomState() {
  return gState;
}

void SetRandomState(uint32_t state) {
  gState = state;
}

}  // namespace pv
