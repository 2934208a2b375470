#pragma once
// The rectangles one moving object drew into this frame, so that the next frame can copy the
// background back over them before drawing again.
#include <array>
#include <cstdint>

#include "core/Rect.h"
#include "gfx/Surface.h"

namespace pv {

class DirtyRectList {
 public:
  static constexpr int32_t kCapacity = 50;

  DirtyRectList() = default;

  // The surfaces are not owned. Always 1.
  int32_t Bind(Surface* front, Surface* background);
  // 0 and the rectangle is dropped when the list is full; the rectangle is not checked.
  int32_t Add(const Rect& rect);
  // Copies every held rectangle from the background onto the front, clipped to it, in the
  // order they were added; then the list is empty.
  void Restore();

  int32_t Count() const { return count_; }
  const Rect& At(int32_t i) const { return rectangles_[i]; }

  // What a frame leaves in the list, for a snapshot of the game; the surfaces stay bound.
  struct SavedState {
    std::array<Rect, kCapacity> rectangles{};
    int32_t count = 0;
  };
  void Capture(SavedState* state) const;
  void Restore(const SavedState& state);

 private:
  Surface* front_ = nullptr;
  Surface* background_ = nullptr;
  std::array<Rect, kCapacity> rectangles_{};
  int32_t count_ = 0;
};

}  // namespace pv
