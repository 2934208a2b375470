#include "game/GameSnapshot.h"

#include <bit>
#include <cstddef>
#include <type_traits>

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

class Fnv1a {
 public:
  void Add(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
      hash_ = (hash_ ^ bytes[i]) * kPrime;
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
  uint64_t Value() const { return hash_; }

 private:
  static constexpr uint64_t kOffsetBasis = 14695981039346656037ull;
  static constexpr uint64_t kPrime = 1099511628211ull;
  uint64_t hash_ = kOffsetBasis;
};

}  // namespace

uint64_t GameSnapshot::Hash() const {
  Fnv1a fnv;
  fnv.AddPart(controller);
  fnv.AddPart(title);
  fnv.AddPart(match);
  fnv.AddSurface(front);
  fnv.AddSurface(background);
  fnv.AddPart(randomState);
  return fnv.Value();
}

}  // namespace pv
