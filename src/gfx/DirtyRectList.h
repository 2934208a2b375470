// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rectangles one moving object drew into this frame, so that the next frame can copy the
// background back over them before drawing again.
#include <array>
#include <cstdint>
#include <type_traits>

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

  int32_t Count() const { return state_.count; }
  const Rect& At(int32_t i) const { return state_.rectangles[i]; }

  // What a frame leaves in the list, copied whole for a snapshot of the game; the surfaces
  // stay bound.
  struct TickState {
    std::array<Rect, kCapacity> rectangles{};
    int32_t count = 0;
  };
  void Capture(TickState* state) const { *state = state_; }
  void Restore(const TickState& state);

 private:
  Surface* front_ = nullptr;
  Surface* background_ = nullptr;
  TickState state_;
};

static_assert(std::is_trivially_copyable_v<DirtyRectList::TickState>);

}  // namespace pv
