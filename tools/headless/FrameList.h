// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A list of frame numbers as the command line gives it: "1,50,300-310".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tools::runner {

class FrameList {
 public:
  // Items are frame numbers from 1 or ranges FIRST-LAST (FIRST <= LAST), joined by commas.
  // False with `error` saying why when the text is not such a list; the list is then empty.
  bool Parse(std::string_view text, std::string* error);
  bool Contains(int32_t frame) const;
  bool Empty() const { return ranges_.empty(); }

 private:
  struct Range {
    int32_t first = 0;
    int32_t last = 0;
  };
  std::vector<Range> ranges_;
};

// A frame number: decimal digits only, 1 to 2^31 - 1. Shared by the script and the frame list.
bool ParseFrameNumber(std::string_view text, int32_t* frame);

}  // namespace tools::runner
