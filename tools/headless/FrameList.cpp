// SPDX-License-Identifier: GPL-3.0-or-later
#include "headless/FrameList.h"

#include <charconv>

namespace tools::runner {

// Reads a comma-separated list of frames and ranges into first-last pairs, which Contains searches
// in turn with both ends included. ParseFrameNumber tests the first character itself because
// std::from_chars would accept a minus sign, and it writes *frame on success alone.
bool ParseFrameNumber(std::string_view text, int32_t* frame) {
  if (text.empty() || text.front() < '0' || text.front() > '9') {
    return false;
  }
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 1) {
    return false;
  }
  *frame = value;
  return true;
}

bool FrameList::Parse(std::string_view text, std::string* error) {
  ranges_.clear();
  std::vector<Range> ranges;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    // A trailing comma leaves an empty last item, which is no frame number, so "1," is refused.
    const std::string_view item = text.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    const size_t dash = item.find('-');
    Range range;
    bool ok;
    if (dash == std::string_view::npos) {
      ok = ParseFrameNumber(item, &range.first);
      range.last = range.first;
    } else {
      // The split is at the first dash, so "5--7" leaves "-7" for the second number and fails.
      ok = ParseFrameNumber(item.substr(0, dash), &range.first) &&
           ParseFrameNumber(item.substr(dash + 1), &range.last) && range.first <= range.last;
    }
    if (!ok) {
      *error = "'" + std::string(item) + "' is not a frame (from 1) or a range FIRST-LAST";
      return false;
    }
    ranges.push_back(range);
    if (comma == std::string_view::npos) {
      break;
    }
    start = comma + 1;
  }
  // Stored once the last item has passed; an earlier failure leaves the list cleared.
  ranges_ = std::move(ranges);
  return true;
}

bool FrameList::Contains(int32_t frame) const {
  for (const Range& r : ranges_) {
    if (frame >= r.first && frame <= r.last) {
      return true;
    }
  }
  return false;
}

}  // namespace tools::runner
