#include "game/GameSnapshot.h"

#include <bit>
#include <cstddef>
#include <type_traits>

// The state lives on the stack, which needs its layout.
#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>
#if defined(__x86_64__)
// The library picks the widest vector unit of the processor it runs on (AVX2 where there is
// one), twice as fast as the SSE2 a plain call keeps to.
#include <xxh_x86dispatch.h>
#endif

namespace pv {
namespace {

// The hash reads each part as the bytes it is stored in, so a part must have no padding (whose
// bytes are anyone's guess) and the byte order must be one.
static_assert(std::endian::native == std::endian::little,
              "the state hash is defined on little-endian machines");
static_assert(std::has_unique_object_representations_v<GameController::TickState>);
static_assert(std::has_unique_object_representations_v<TitleScene::TickState>);
static_assert(std::has_unique_object_representations_v<Match::SavedState>);
static_assert(std::has_unique_object_representations_v<PaletteRange>);
static_assert(std::has_unique_object_representations_v<platform::RGBQUAD>);

// XXH3 (64 bits) over the parts in turn: the online check hashes a state every few ticks, and
// a byte-at-a-time hash cost a hundred copies of the same bytes.
class StateHasher {
 public:
  StateHasher() {
    XXH3_INITSTATE(&state_);
    XXH3_64bits_reset(&state_);
  }

  void Add(const void* data, size_t size) {
    if (size > 0) {
      XXH3_64bits_update(&state_, data, size);
    }
  }
  template <typename T>
  void AddPart(const T& part) {
    static_assert(std::has_unique_object_representations_v<T>);
    Add(&part, sizeof part);
  }
  void AddSurface(const Surface::SavedState& surface) {
    AddPart(surface.ranges);
    AddPart(surface.workingColours);
    Add(surface.pixels.data(), surface.pixels.size());
  }
  uint64_t Value() const { return XXH3_64bits_digest(&state_); }

 private:
  XXH3_state_t state_;  // on the stack: hashing allocates nothing
};

}  // namespace

uint64_t GameSnapshot::Hash() const {
  StateHasher hasher;
  hasher.AddPart(controller);
  hasher.AddPart(title);
  hasher.AddPart(match);
  hasher.AddSurface(front);
  hasher.AddSurface(background);
  hasher.AddPart(randomState);
  return hasher.Value();
}

}  // namespace pv
