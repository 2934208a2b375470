#include "gfx/DirtyRectList.h"

#include <algorithm>

namespace pv {

int32_t DirtyRectList::Bind(Surface* front, Surface* background) {
  front_ = front;
  background_ = background;
  return 1;
}

int32_t DirtyRectList::Add(const Rect& rect) {
  if (count_ >= kCapacity) {
    return 0;
  }
  rectangles_[count_++] = rect;
  return 1;
}

void DirtyRectList::Restore() {
  if (front_ != nullptr && background_ != nullptr) {
    for (int32_t i = 0; i < count_; ++i) {
      const Rect& r = rectangles_[i];
      background_->CopyTo(front_->View(), r.x, r.y, r);
    }
  }
  count_ = 0;
}

void DirtyRectList::Capture(SavedState* state) const {
  state->rectangles = rectangles_;
  state->count = count_;
}

void DirtyRectList::Restore(const SavedState& state) {
  rectangles_ = state.rectangles;
  count_ = std::clamp(state.count, 0, kCapacity);
}

}  // namespace pv
