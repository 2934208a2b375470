// SPDX-License-Identifier: GPL-3.0-or-later
// Turns the score into the tune resource: make_tune SCORE OUTPUT.mids
#include <cstdio>
#include <fstream>
#include <sstream>

#include "make_tune/Tune.h"

// Loads the whole score into memory, has ParseScore turn it into events, stores what EncodeMids
// makes of them and reports the size and playing time. Wrong usage exits with 2; a failure to
// read, parse or write exits with 1.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_tune SCORE OUTPUT.mids\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  std::stringstream text;
  text << in.rdbuf();
  // A file that did not open leaves `in` failed, while an empty one only marks `text`, so an empty
  // score goes on to ParseScore.
  if (!in) {
    std::fprintf(stderr, "make_tune: cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<tools::TuneEvent> events;
  std::string error;
  if (!tools::ParseScore(text.str(), &events, &error)) {
    std::fprintf(stderr, "make_tune: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  const std::vector<uint8_t> image = tools::EncodeMids(events);
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(image.data()),
            static_cast<std::streamsize>(image.size()));
  if (!out) {
    std::fprintf(stderr, "make_tune: cannot write %s\n", argv[2]);
    return 1;
  }
  // The low 24 bits are microseconds per quarter note: 500000 gives 0.5 s, so a last tick of 384
  // means 384 * 0.5 / 48 = 4 s.
  const double quarter = (events.front().word & 0xFFFFFFu) / 1e6;  // the tempo comes first
  const double seconds = events.back().tick * quarter / tools::kTicksPerQuarter;
  std::printf("%zu events, %.1f s, %zu bytes\n", events.size(), seconds, image.size());
  return 0;
}
