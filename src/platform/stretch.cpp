#include "platform/stretch.h"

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
    table[static_cast<size_t>(dx - span.dx0)] =
        source.x + static_cast<int32_t>(int64_t{dx} * source.width / target.width);
  }
  return table.data();
}

int32_t SourceRow(const pv::Rect& source, const pv::Rect& target, int32_t dy) {
  return source.y + static_cast<int32_t>(int64_t{dy} * source.height / target.height);
}

uint32_t* TargetRow(const pv::RgbImage& destination, const pv::Rect& target, const Span& span,
                    int32_t dy) {
  return destination.pixels + (int64_t{target.y} + dy) * destination.stride + target.x + span.dx0;
}

// Runs `fill(out, sourceRow)` for each visible row whose source row differs from the one
// above; rows that repeat it (enlarging) are copies of the row above.
template <typename Fill>
void ForEachRow(const pv::RgbImage& destination, const pv::Rect& source, const pv::Rect& target,
                const Span& span, Fill fill) {
  const size_t rowBytes = static_cast<size_t>(span.dx1 - span.dx0) * sizeof(uint32_t);
  int32_t previousRow = -1;
  const uint32_t* previousOut = nullptr;
  for (int32_t dy = span.dy0; dy < span.dy1; ++dy) {
    uint32_t* out = TargetRow(destination, target, span, dy);
    const int32_t row = SourceRow(source, target, dy);
    if (row == previousRow) {
      std::memcpy(out, previousOut, rowBytes);
    } else {
      fill(out, row);
    }
    previousRow = row;
    previousOut = out;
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
  ForEachRow(destination, source, target, span, [&](uint32_t* out, int32_t row) {
    // Bottom-up: picture row `row` is stored (height - 1 - row) rows into the memory.
    const uint8_t* in = pixels + static_cast<ptrdiff_t>(height - 1 - row) * stride;
    for (int32_t i = 0; i < count; ++i) {
      out[i] = lookup[in[columns[i]]];
    }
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
  ForEachRow(destination, source, target, span, [&](uint32_t* out, int32_t row) {
    const uint32_t* in = picture.pixels + static_cast<ptrdiff_t>(row) * picture.stride;
    for (int32_t i = 0; i < count; ++i) {
      out[i] = in[columns[i]];
    }
  });
  return true;
}

}  // namespace platform
