// SPDX-License-Identifier: GPL-3.0-or-later
#include "gfx/Blit.h"

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pv::blit {
namespace {

// Fixed-point factors carry 10 fractional bits.
constexpr int64_t kOne = 1024;

enum class Fit { Inside, Outside, Clipped };

// The clip test of every blit. Touching the clip from outside is not "outside": clipping then
// leaves nothing to draw and the blit still reports 1.
Fit TestClip(const PixelView& d, int64_t x, int64_t y, int64_t w, int64_t h) {
  if (x >= d.clipLeft && x + w <= d.clipRight && y >= d.clipTop && y + h <= d.clipBottom) {
    return Fit::Inside;
  }
  if (x + w < d.clipLeft || x > d.clipRight || y + h < d.clipTop || y > d.clipBottom) {
    return Fit::Outside;
  }
  return Fit::Clipped;
}

// The part of a destination rectangle that the view's clip keeps, and how many destination
// pixels the clip took off each side. Both blits clip here; each then moves its source reads by
// the cuts in its own way.
struct Clip {
  int64_t x, y, w, h;                // what is drawn
  int64_t left, right, top, bottom;  // what was cut off
};

Fit ClipToView(const PixelView& d, int64_t x, int64_t y, int64_t w, int64_t h, Clip* clip) {
  const Fit fit = TestClip(d, x, y, w, h);
  *clip = {x, y, w, h, 0, 0, 0, 0};
  if (fit != Fit::Clipped) {
    return fit;
  }
  clip->left = x < d.clipLeft ? d.clipLeft - x : 0;
  clip->right = x + w > d.clipRight ? x + w - d.clipRight : 0;
  clip->top = y < d.clipTop ? d.clipTop - y : 0;
  clip->bottom = y + h > d.clipBottom ? y + h - d.clipBottom : 0;
  clip->x = x + clip->left;
  clip->y = y + clip->top;
  clip->w = w - clip->left - clip->right;
  clip->h = h - clip->top - clip->bottom;
  return fit;
}

// A view whose clip would let a blit write outside its own pixels is never drawn into.
bool UsableDestination(const PixelView& d) {
  return d.pixels != nullptr && d.width > 0 && d.height > 0 && d.clipLeft >= 0 && d.clipTop >= 0 &&
         d.clipRight <= d.width && d.clipBottom <= d.height;
}

bool RectInside(const Source& s, const Rect& r) {
  return s.pixels != nullptr && r.width >= 1 && r.height >= 1 && r.x >= 0 && r.y >= 0 &&
         int64_t{r.x} + r.width <= s.width && int64_t{r.y} + r.height <= s.height;
}

ptrdiff_t Offset(int32_t stride, int32_t height, int64_t column, int64_t row) {
  return static_cast<ptrdiff_t>((height - 1 - row) * stride + column);
}

// A transparent pixel keeps what the destination holds. Written as a select rather than a
// branch, so the row loops have no jumps to mispredict and the unscaled ones vectorise.
template <bool kKeyed>
inline uint8_t Pick(uint8_t value, uint8_t under, uint8_t low, uint8_t span) {
  if (!kKeyed) {
    return value;
  }
  // All ones when the value is transparent.
  const uint8_t keep =
      static_cast<uint8_t>(-static_cast<int>(static_cast<uint8_t>(value - low) <= span));
  return static_cast<uint8_t>((value & ~keep) | (under & keep));
}

// One 16-byte block. Written with the vector registers where there are some: the compiler
// would otherwise turn the block loop below back into a call of memmove.
inline void Copy16(uint8_t* out, const uint8_t* in) {
#if defined(__SSE2__)
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(in)));
#else
  std::memcpy(out, in, 16);
#endif
}

// An opaque row. Restores copy many short rows (64 bytes for a character), where the call into
// memcpy would cost more than the copy: whole 16-byte blocks, the last one overlapping the one
// before so the tail needs no byte loop.
inline void CopyRow(uint8_t* __restrict out, const uint8_t* __restrict in, int64_t w) {
  if (w < 16 || w > 512) {
    std::memcpy(out, in, static_cast<size_t>(w));
    return;
  }
  int64_t k = 0;
  for (; k + 16 <= w; k += 16) {
    Copy16(out + k, in + k);
  }
  if (k < w) {
    Copy16(out + w - 16, in + w - 16);
  }
}

#if defined(__SSE2__)
// The 16 bytes of a block in reverse order: quads, then words, then the two bytes of each word.
inline __m128i Reverse16(__m128i v) {
  v = _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3));
  v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
  v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
  return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}

// Pick on 16 pixels at once.
template <bool kKeyed>
inline void PickBlock(uint8_t* out, __m128i value, __m128i low, __m128i span) {
  if (kKeyed) {
    const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
    // All ones where value - low <= span, unsigned: the saturated difference is then 0.
    const __m128i keep =
        _mm_cmpeq_epi8(_mm_subs_epu8(_mm_sub_epi8(value, low), span), _mm_setzero_si128());
    value = _mm_or_si128(_mm_andnot_si128(keep, value), _mm_and_si128(keep, under));
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), value);
}
#endif

// A mirrored row: out[i] shows in[w - 1 - i]. The right-hand puffin is always drawn so, and
// without a byte shuffle the compiler leaves this loop one byte at a time.
template <bool kKeyed>
inline void MirroredRow(uint8_t* __restrict out, const uint8_t* __restrict in, int64_t w,
                        uint8_t low, uint8_t span) {
#if defined(__SSE2__)
  if (w >= 16) {
    const __m128i vlow = _mm_set1_epi8(static_cast<char>(low));
    const __m128i vspan = _mm_set1_epi8(static_cast<char>(span));
    const auto block = [&](int64_t i) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + w - 16 - i));
      PickBlock<kKeyed>(out + i, Reverse16(v), vlow, vspan);
    };
    int64_t i = 0;
    for (; i + 16 <= w; i += 16) {
      block(i);
    }
    // The last block overlaps the one before: drawing a pixel twice leaves the same value.
    if (i < w) {
      block(w - 16);
    }
    return;
  }
#endif
  for (int64_t i = 0; i < w; ++i) {
    out[i] = Pick<kKeyed>(in[w - 1 - i], out[i], low, span);
  }
}

template <bool kKeyed>
void CopyRows(const PixelView& d, int64_t x, int64_t y, int64_t w, int64_t h, const Source& s,
              int64_t sx, int64_t sy, Key key, bool mirror) {
  const uint8_t low = key.low;
  const uint8_t span = static_cast<uint8_t>(key.high - key.low);
  // Rows are stored bottom-up: each next picture row is one stride lower in memory.
  const ptrdiff_t outStride = d.width;
  const ptrdiff_t inStride = s.width;
  uint8_t* out = d.pixels + Offset(d.width, d.height, x, y);
  const uint8_t* in = s.pixels + Offset(s.width, s.height, sx, sy);
  if (mirror) {
    for (int64_t j = 0; j < h; ++j, out -= outStride, in -= inStride) {
      MirroredRow<kKeyed>(out, in, w, low, span);
    }
  } else if (!kKeyed) {
    for (int64_t j = 0; j < h; ++j, out -= outStride, in -= inStride) {
      CopyRow(out, in, w);
    }
  } else {
    for (int64_t j = 0; j < h; ++j, out -= outStride, in -= inStride) {
      uint8_t* __restrict o = out;
      const uint8_t* __restrict i8 = in;
      for (int64_t i = 0; i < w; ++i) {
        o[i] = Pick<kKeyed>(i8[i], o[i], low, span);
      }
    }
  }
}

// The column table of all scaled blits; it only grows, so drawing allocates nothing once the
// widest blit has been seen.
std::vector<int32_t>& ColumnTable() {
  thread_local std::vector<int32_t> columns;
  return columns;
}

// Everything a scaled blit needs once clipping is done.
struct ScaledPlan {
  int64_t x, y, w, h;
  int64_t sw;          // source width as clipping left it; each row returns by this much
  int64_t f, v;        // vertical factor and accumulator
  ptrdiff_t start;     // read position of the first row
  int64_t rowReach;    // offset of a row's last read from its first
  int64_t rowAdvance;  // the sum of the steps: how far a row moves the read position
};

// Follows the read position down the rows without drawing: true when every read lies inside
// the source's memory. Strong reductions move each row's start right (the steps add up to more
// than sw), and a tall enlargement of a short source can carry that drift past the end.
bool ReadsStayInside(const ScaledPlan& p, const Source& s) {
  const int64_t size = int64_t{s.width} * s.height;
  int64_t pos = p.start;
  int64_t v = p.v;
  for (int64_t j = 0; j < p.h; ++j) {
    if (pos < 0 || pos + p.rowReach >= size) {
      return false;
    }
    v += kOne;
    if (v >= p.f) {
      pos -= (v / p.f) * s.width;
      v %= p.f;
    }
    pos += p.rowAdvance - p.sw;
  }
  return true;
}

// A scaled row in which index 0 alone is transparent, as in every frame of the game: four
// pixels at a time, with a mask of their zero bytes in place of four selects.
inline void ScaledRowKeyZero(uint8_t* __restrict row, const uint8_t* __restrict from,
                             const int32_t* __restrict columns, int64_t w) {
  int64_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 4 <= w; i += 4) {
      const uint32_t v = uint32_t{from[columns[i]]} | uint32_t{from[columns[i + 1]]} << 8 |
                         uint32_t{from[columns[i + 2]]} << 16 |
                         uint32_t{from[columns[i + 3]]} << 24;
      uint32_t under;
      std::memcpy(&under, row + i, 4);
      // The top bit of each byte of `zero` is set exactly where that byte of v is 0.
      const uint32_t zero = ~(((v & 0x7F7F7F7Fu) + 0x7F7F7F7Fu) | v | 0x7F7F7F7Fu);
      const uint32_t keep = (zero >> 7) * 0xFFu;
      const uint32_t out = (v & ~keep) | (under & keep);
      std::memcpy(row + i, &out, 4);
    }
  }
  for (; i < w; ++i) {
    const uint8_t v = from[columns[i]];
    row[i] = v != 0 ? v : row[i];
  }
}

template <bool kKeyed>
void ScaledRows(const PixelView& d, const ScaledPlan& p, const Source& s,
                const int32_t* __restrict columns, Key key) {
  // Everything in locals: byte stores may alias any memory, so the compiler would otherwise
  // reload each field after every pixel.
  const uint8_t low = key.low;
  const uint8_t span = static_cast<uint8_t>(key.high - key.low);
  const uint8_t* const in = s.pixels;
  const int64_t w = p.w;
  const int64_t h = p.h;
  const int64_t f = p.f;
  const ptrdiff_t sourceStride = s.width;
  const ptrdiff_t rowAdvance = static_cast<ptrdiff_t>(p.rowAdvance);
  const ptrdiff_t rowReturn = static_cast<ptrdiff_t>(p.sw);
  [[maybe_unused]] const int64_t size = int64_t{s.width} * s.height;
  [[maybe_unused]] const int64_t rowReach = p.rowReach;
  uint8_t* out = d.pixels + Offset(d.width, d.height, p.x, p.y);
  const ptrdiff_t destinationStride = d.width;
  ptrdiff_t pos = p.start;
  int64_t v = p.v;
  for (int64_t j = 0; j < h; ++j) {
    assert(pos >= 0 && pos + rowReach < size);
    uint8_t* __restrict row = out;
    const uint8_t* __restrict from = in + pos;
    if (kKeyed && low == 0 && span == 0) {
      ScaledRowKeyZero(row, from, columns, w);
    } else {
      for (int64_t i = 0; i < w; ++i) {
        row[i] = Pick<kKeyed>(from[columns[i]], row[i], low, span);
      }
    }
    // Along the row the read position moved by the sum of the steps; then it goes down the
    // rows the vertical factor gives, and back by sw.
    pos += rowAdvance;
    v += kOne;
    if (v >= f) {
      pos -= static_cast<ptrdiff_t>(v / f) * sourceStride;
      v %= f;
    }
    pos -= rowReturn;
    out -= destinationStride;  // rows are stored bottom-up
  }
}

}  // namespace

int32_t Copy(const PixelView& destination, int32_t x, int32_t y, const Source& source,
             const Rect& rect, Key key, bool mirror) {
  if (!UsableDestination(destination) || source.pixels == nullptr) {
    return 0;
  }
  const PixelView& d = destination;
  Clip clip;
  if (ClipToView(d, x, y, rect.width, rect.height, &clip) == Fit::Outside) {
    return 0;
  }
  const int64_t dx = clip.x, dy = clip.y, w = clip.w, h = clip.h;
  // Mirrored, the left edge shows the right end of the source row: a cut on the right moves the
  // reads on.
  const int64_t sx = rect.x + (mirror ? clip.right : clip.left);
  const int64_t sy = rect.y + clip.top;
  if (w <= 0 || h <= 0) {
    return 1;
  }
  // Only the part that survives clipping is read, so only that part must lie in the source: a
  // restore of a rectangle straddling the surface's edge reads the background's visible part.
  if (sx < 0 || sy < 0 || sx + w > source.width || sy + h > source.height) {
    return 0;
  }
  if (key.transparent) {
    CopyRows<true>(d, dx, dy, w, h, source, sx, sy, key, mirror);
  } else {
    CopyRows<false>(d, dx, dy, w, h, source, sx, sy, key, mirror);
  }
  return 1;
}

int32_t Scaled(const PixelView& destination, int32_t x, int32_t y, int32_t width, int32_t height,
               const Source& source, const Rect& rect, Key key) {
  if (!UsableDestination(destination) || !RectInside(source, rect) || width < 0 || height < 0) {
    return 0;
  }
  const PixelView& d = destination;
  if (width == 0 || height == 0) {
    return TestClip(d, x, y, width, height) == Fit::Outside ? 0 : 1;
  }
  // Destination pixels per source pixel, times 1024.
  const int64_t e = width * kOne / rect.width;
  const int64_t f = height * kOne / rect.height;
  if (e == 0 || f == 0) {
    return 0;
  }
  Clip clip;
  if (ClipToView(d, x, y, width, height, &clip) == Fit::Outside) {
    return 0;
  }
  const int64_t dx = clip.x, dy = clip.y, w = clip.w, h = clip.h;
  int64_t sx = rect.x, sy = rect.y, sw = rect.width;
  int64_t a = 0, v = 0;
  if (clip.left > 0) {
    const int64_t t = clip.left * kOne;
    sx += t / e;
    sw -= t / e;
    a = t % e;
  }
  if (clip.right > 0) {
    // The carry the left clip left in `a` counts too; without it a blit clipped on both sides
    // returns too little at each row's end and shears to the right.
    sw = (w * kOne + a) / e;
  }
  if (clip.top > 0) {
    const int64_t t = clip.top * kOne;
    sy += t / f;
    v = t % f;
  }
  if (w <= 0 || h <= 0) {
    return 1;
  }

  // The step table, kept as its running sums: columns[i] is how far right of the row's first
  // read destination column i reads (the steps of the columns before it added up), so the
  // reads of a row do not wait on each other.
  std::vector<int32_t>& columns = ColumnTable();
  if (columns.size() < static_cast<size_t>(w)) {
    columns.resize(static_cast<size_t>(w));
  }
  int64_t advance = 0;
  for (int64_t i = 0; i < w; ++i) {
    columns[static_cast<size_t>(i)] = static_cast<int32_t>(advance);
    // step = a / e, a = a mod e, by subtraction: the steps add up to about sw, which costs
    // less than a division per column.
    a += kOne;
    while (a >= e) {
      a -= e;
      ++advance;
    }
  }
  const ScaledPlan plan{dx,
                        dy,
                        w,
                        h,
                        sw,
                        f,
                        v,
                        Offset(source.width, source.height, sx, sy),
                        columns[static_cast<size_t>(w - 1)],
                        advance};
  if (!ReadsStayInside(plan, source)) {
    return 0;
  }
  if (key.transparent) {
    ScaledRows<true>(d, plan, source, columns.data(), key);
  } else {
    ScaledRows<false>(d, plan, source, columns.data(), key);
  }
  return 1;
}

}  // namespace pv::blit
