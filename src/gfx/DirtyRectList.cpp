// SPDX-License-Identifier: GPL-3.0-or-later
#include "gfx/DirtyRectList.h"

#include <algorithm>

namespace pv {

int32_t DirtyRectList::Bind(Surface* front, Surface* background) {
  front_ = front;
  background_ = background;
  return 1;
}

int32_t DirtyRectList::Add(const Rect& rect) {
  if (state_.count >= kCapacity) {
    return 0;
  }
  state_.rectangles[state_.count++] = rect;
  return 1;
}

void DirtyRectList::Restore() {
  if (front_ != nullptr && background_ != nullptr) {
    for (int32_t i = 0; i < state_.count; ++i) {
      const Rect& r = state_.rectangles[i];
      background_->CopyTo(front_->View(), r.x, r.y, r);
    }
  }
  state_.count = 0;
}

void DirtyRectList::Restore(const TickState& state) {
  state_ = state;
  // A count past the end would make the next restore read beyond the list.
  state_.count = std::clamp(state.count, 0, kCapacity);
}

}  // namespace pv
