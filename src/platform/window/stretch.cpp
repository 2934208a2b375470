// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window/stretch.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace platform {
namespace {

// The part of a target rectangle that lies on the destination image, as offsets into the
// rectangle: columns [dx0, dx1), rows [dy0, dy1).
struct Span {
  int32_t dx0, dx1, dy0, dy1;
};

bool ClipTarget(const pv::RgbImage& destination, const pv::Rect& target, Span* span) {
  if (destination.pixels == nullptr || target.width <= 0 || target.height <= 0) {
    return false;
  }
  const int64_t left = target.x;
  const int64_t top = target.y;
  const int64_t x0 = left < 0 ? -left : 0;
  const int64_t y0 = top < 0 ? -top : 0;
  int64_t x1 = target.width;
  int64_t y1 = target.height;
  if (left + x1 > destination.width) {
    x1 = destination.width - left;
  }
  if (top + y1 > destination.height) {
    y1 = destination.height - top;
  }
  if (x0 >= x1 || y0 >= y1) {
    return false;
  }
  *span = {static_cast<int32_t>(x0), static_cast<int32_t>(x1), static_cast<int32_t>(y0),
           static_cast<int32_t>(y1)};
  return true;
}

bool SourceInside(const pv::Rect& source, int64_t width, int64_t height) {
  return source.width > 0 && source.height > 0 && source.x >= 0 && source.y >= 0 &&
         source.x + int64_t{source.width} <= width && source.y + int64_t{source.height} <= height;
}

// The source column of every visible destination column, worked out once per call so the row
// loops are a plain gather.
const int32_t* ColumnTable(const pv::Rect& source, const pv::Rect& target, const Span& span) {
  thread_local std::vector<int32_t> table;
  table.resize(static_cast<size_t>(span.dx1 - span.dx0));
  for (int32_t dx = span.dx0; dx < span.dx1; ++dx) {
    const int32_t column =
        source.x + static_cast<int32_t>(int64_t{dx} * source.width / target.width);
    table[static_cast<size_t>(dx - span.dx0)] = column;
  }
  return table.data();
}

int32_t SourceRow(const pv::Rect& source, const pv::Rect& target, int32_t dy) {
  return source.y + static_cast<int32_t>(int64_t{dy} * source.height / target.height);
}

uint32_t* TargetRow(const pv::RgbImage& destination, const pv::Rect& target, const Span& span,
                    int32_t dy) {
  const int64_t offset = (int64_t{target.y} + dy) * destination.stride + target.x + span.dx0;
  return destination.pixels + offset;
}

// The longest run of destination columns that one source column may fill with a single
// broadcast store; wider enlargements use the plain column table.
constexpr int32_t kMaxCopies = 8;

// An enlargement shows each source column as a run of neighbouring destination columns:
// source column first + k fills lengths[k] of them, at most `longest`.
struct Runs {
  int32_t first = 0;
  int32_t count = 0;
  const int32_t* lengths = nullptr;
  int32_t longest = 0;
  bool uniform = false;  // every run is `longest` long: a whole-number enlargement
};

// False when the target is smaller than the source, so that some columns are skipped.
bool MakeRuns(const int32_t* columns, int32_t count, Runs* runs) {
  thread_local std::vector<int32_t> lengths;
  const int32_t first = columns[0];
  const int32_t sourceCount = columns[count - 1] - first + 1;
  lengths.assign(static_cast<size_t>(sourceCount), 0);
  int32_t longest = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (i > 0 && columns[i] - columns[i - 1] > 1) {
      return false;
    }
    longest = std::max(longest, ++lengths[static_cast<size_t>(columns[i] - first)]);
  }
  const bool uniform =
      std::all_of(lengths.begin(), lengths.end(), [&](int32_t n) { return n == longest; });
  *runs = {first, sourceCount, lengths.data(), longest, uniform};
  return true;
}

// Converts each source pixel of a row once and writes it kCopies times; the next run starts
// where this one really ends and overwrites the surplus, so the loop has no branch per pixel.
// `out` has kCopies spare entries past the row.
template <int32_t kCopies, typename PixelAt>
void FillRuns(uint32_t* __restrict out, const Runs& runs, PixelAt pixelAt) {
  // Locals, so the stores into the row cannot make the compiler reload them.
  const int32_t first = runs.first;
  const int32_t count = runs.count;
  const int32_t* __restrict lengths = runs.lengths;
  size_t o = 0;
  for (int32_t k = 0; k < count; ++k) {
    const uint32_t colour = pixelAt(first + k);
    for (int32_t n = 0; n < kCopies; ++n) {
      out[o + n] = colour;
    }
    o += static_cast<size_t>(lengths[k]);
  }
}

// A whole-number enlargement: every source pixel fills exactly kCopies columns.
template <int32_t kCopies, typename PixelAt>
void FillUniform(uint32_t* __restrict out, const Runs& runs, PixelAt pixelAt) {
  const int32_t first = runs.first;
  const int32_t count = runs.count;
  for (int32_t k = 0; k < count; ++k) {
    const uint32_t colour = pixelAt(first + k);
    for (int32_t n = 0; n < kCopies; ++n) {
      out[static_cast<size_t>(k) * kCopies + n] = colour;
    }
  }
}

// Fills one converted row, through runs where the target enlarges and the column table
// otherwise.
template <typename PixelAt>
void FillRow(uint32_t* __restrict out, const int32_t* __restrict columns, int32_t count,
             const Runs* runs, PixelAt pixelAt) {
  if (runs == nullptr) {
    for (int32_t i = 0; i < count; ++i) {
      out[i] = pixelAt(columns[i]);
    }
  } else if (runs->longest <= 1) {
    FillUniform<1>(out, *runs, pixelAt);
  } else if (runs->uniform && runs->longest == 2) {
    FillUniform<2>(out, *runs, pixelAt);
  } else if (runs->uniform && runs->longest == 3) {
    FillUniform<3>(out, *runs, pixelAt);
  } else if (runs->longest <= 2) {
    FillRuns<2>(out, *runs, pixelAt);
  } else if (runs->longest <= 4) {
    FillRuns<4>(out, *runs, pixelAt);
  } else {
    FillRuns<kMaxCopies>(out, *runs, pixelAt);
  }
}

const Runs* RunsFor(const int32_t* columns, int32_t count) {
  thread_local Runs runs;
  return MakeRuns(columns, count, &runs) && runs.longest <= kMaxCopies ? &runs : nullptr;
}

// Runs `fill(row, sourceRow)` once for each distinct source row, into a small buffer that stays
// in the processor's cache, and copies the result to every destination row that shows it.
// Whole-row copies write the window image far faster than scattered 4-byte stores.
template <typename Fill>
void ForEachRow(const pv::RgbImage& destination, const pv::Rect& source, const pv::Rect& target,
                const Span& span, Fill fill) {
  const size_t count = static_cast<size_t>(span.dx1 - span.dx0);
  thread_local std::vector<uint32_t> buffer;
  buffer.resize(count + kMaxCopies);
  int32_t previousRow = -1;
  for (int32_t dy = span.dy0; dy < span.dy1; ++dy) {
    const int32_t row = SourceRow(source, target, dy);
    if (row != previousRow) {
      fill(buffer.data(), row);
      previousRow = row;
    }
    std::memcpy(TargetRow(destination, target, span, dy), buffer.data(), count * sizeof(uint32_t));
  }
}

}  // namespace

bool StretchIndexedToRgb(const uint8_t* pixels, int32_t stride, int32_t height,
                         const uint32_t lookup[256], const pv::Rect& source,
                         const pv::RgbImage& destination, const pv::Rect& target) {
  Span span;
  if (pixels == nullptr || stride <= 0 || height <= 0 || !SourceInside(source, stride, height) ||
      !ClipTarget(destination, target, &span)) {
    return false;
  }
  const int32_t* columns = ColumnTable(source, target, span);
  const int32_t count = span.dx1 - span.dx0;
  const Runs* runs = RunsFor(columns, count);
  ForEachRow(destination, source, target, span, [&](uint32_t* out, int32_t row) {
    // Bottom-up: picture row `row` is stored (height - 1 - row) rows into the memory.
    const uint8_t* in = pixels + static_cast<ptrdiff_t>(height - 1 - row) * stride;
    FillRow(out, columns, count, runs, [in, lookup](int32_t column) { return lookup[in[column]]; });
  });
  return true;
}

bool StretchRgb(const pv::RgbImage& picture, const pv::Rect& source,
                const pv::RgbImage& destination, const pv::Rect& target) {
  Span span;
  if (picture.pixels == nullptr || !SourceInside(source, picture.width, picture.height) ||
      !ClipTarget(destination, target, &span)) {
    return false;
  }
  const int32_t* columns = ColumnTable(source, target, span);
  const int32_t count = span.dx1 - span.dx0;
  const Runs* runs = RunsFor(columns, count);
  ForEachRow(destination, source, target, span, [&](uint32_t* out, int32_t row) {
    const uint32_t* in = picture.pixels + static_cast<ptrdiff_t>(row) * picture.stride;
    FillRow(out, columns, count, runs, [in](int32_t column) { return in[column]; });
  });
  return true;
}

}  // namespace platform
