// SPDX-License-Identifier: GPL-3.0-or-later
// The score's reader: parts, sections of bars, and the arrangement that plays them.
#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <sstream>

#include "make_tune/Tune.h"

namespace tools {
namespace {

// Notes are shortened by up to 3 ticks per sixteenth in the writers below, so this must stay above
// 3 or a one-sixteenth lead note would get no length.
constexpr uint32_t kSixteenth = kTicksPerQuarter / 4;
constexpr uint32_t kBarTicks = 16 * kSixteenth;

// The score numbers channels from 1 to 16; they are stored one lower so that they can be or'ed
// into a MIDI status byte.
struct Part {
  int channel = 0;  // 0-based
  int program = 0;
  int volume = 100;
  int pan = 64;
  int reverb = 40;
};

// The three lists run in parallel: the same index means the same bar. ParseScore checks that their
// lengths agree before any bar is played.
struct Section {
  std::vector<std::string> chords;  // one entry per bar
  std::vector<std::string> lead;
  std::vector<std::string> drums;
};

// Events sort by tick, then by kind: tempo, set-up, note-offs, note-ons, the loop mark.
struct Pending {
  uint32_t tick;
  // At one tick a note-off has to come before a note-on, or the end of one note would silence the
  // same key struck again at that moment.
  int order;
  uint32_t word;
};

// The status goes in the low byte and the data above it: 0x90, 60, 100 packs to 0x643C90 before
// the event kind is added.
uint32_t Short(int status, int data1, int data2) {
  return kEventShort | static_cast<uint32_t>(status) | (static_cast<uint32_t>(data1) << 8) |
         (static_cast<uint32_t>(data2) << 16);
}

// Blank text gives an empty list, which the callers use as their test for an empty bar.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::istringstream in{std::string(text)};
  for (std::string w; in >> w;)
    words.push_back(w);
  return words;
}

// Empty pieces are kept: "a | b |" gives three bars, the last one blank. ParseScore needs that
// blank one to tell that a line ended in '|'. Empty text gives one empty bar.
std::vector<std::string> Bars(std::string_view text) {
  std::vector<std::string> bars;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t bar = text.find('|', start);
    const size_t end = bar == std::string_view::npos ? text.size() : bar;
    bars.emplace_back(text.substr(start, end - start));
    if (bar == std::string_view::npos)
      break;
    start = bar + 1;
  }
  return bars;
}

// The whole string must be a number, so "12x" and an overflowing value both fail. After "12x" the
// 12 has already been stored, so the value counts only when this returns true.
bool ParseInt(std::string_view s, int* value) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *value);
  return ec == std::errc() && end == s.data() + s.size();
}

// "bb5/4" -> MIDI key 82 and 4 sixteenths; "r/8" -> key -1.
bool ParseNote(std::string_view token, int* key, int* sixteenths) {
  const size_t slash = token.find('/');
  if (slash == std::string_view::npos || !ParseInt(token.substr(slash + 1), sixteenths) ||
      *sixteenths <= 0) {
    return false;
  }
  std::string_view pitch = token.substr(0, slash);
  if (pitch == "r") {
    *key = -1;
    return true;
  }
  static constexpr std::array<int, 7> kSemitones = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
  if (pitch.size() < 2 || pitch[0] < 'a' || pitch[0] > 'g')
    return false;
  int semitone = kSemitones[pitch[0] - 'a'];
  pitch.remove_prefix(1);
  // The first letter is gone by now, so a 'b' here is a flat: "bb5" gives 11 - 1 = 10, and 12 * 6
  // + 10 = 82. With only one character left it can be nothing but the octave.
  if (pitch.size() > 1 && (pitch[0] == '#' || pitch[0] == 'b')) {
    semitone += pitch[0] == '#' ? 1 : -1;
    pitch.remove_prefix(1);
  }
  int octave = 0;
  // These limits keep the key between 11 (cb0) and 120 (b#8), inside the MIDI range and clear of
  // the -1 that means a rest.
  if (!ParseInt(pitch, &octave) || octave < 0 || octave > 8)
    return false;
  *key = 12 * (octave + 1) + semitone;
  return true;
}

// Root pitch class and the chord's intervals: "Gm" -> 7, {0, 3, 7}.
bool ParseChord(std::string_view name, int* root, std::vector<int>* intervals) {
  // Borrows ParseNote for the root by turning it into a note of octave 4: "Gm" becomes "g4/1", key
  // 67, and 67 % 12 = 7. "Bb7" becomes "bb4/1", key 70, pitch class 10.
  int key = 0, unused = 0;
  size_t rootLength = name.size() > 1 && (name[1] == '#' || name[1] == 'b') ? 2 : 1;
  const std::string asNote = std::string(name.substr(0, rootLength)) + "4/1";
  std::string lowered = asNote;
  // Only the root letter is changed, as the accidental is already in the form ParseNote wants. The
  // appended "4/1" means there is a first character even for an empty name, which the next test
  // rejects.
  lowered[0] = static_cast<char>(lowered[0] - 'A' + 'a');
  if (name.empty() || name[0] < 'A' || name[0] > 'G' || !ParseNote(lowered, &key, &unused)) {
    return false;
  }
  *root = key % 12;
  const std::string_view quality = name.substr(rootLength);
  if (quality.empty())
    *intervals = {0, 4, 7};
  else if (quality == "m")
    *intervals = {0, 3, 7};
  else if (quality == "7")
    *intervals = {0, 4, 7, 10};
  else if (quality == "m7")
    *intervals = {0, 3, 7, 10};
  else
    return false;
  return true;
}

// Collects events in whatever order the parts are written, one instrument after another through a
// bar. Sorted then merges them into a single time line, which EncodeMids needs for its deltas.
class Writer {
 public:
  void Note(const Part& part, uint32_t start, uint32_t length, int key, int velocity) {
    const int on = 0x90 | part.channel;
    events_.push_back({start, 3, Short(on, key, velocity)});
    // A note-on with velocity 0 is MIDI's other way to say note-off. It gets order 2 so that it
    // sorts ahead of new notes at the same tick.
    events_.push_back({start + length, 2, Short(on, key, 0)});
  }
  void SetUp(const Part& part) {
    // A program change, then controllers 7 (volume), 10 (pan) and 91 (reverb). Order 1 puts them
    // after the tempo and before the first notes at tick 0.
    events_.push_back({0, 1, Short(0xC0 | part.channel, part.program, 0)});
    events_.push_back({0, 1, Short(0xB0 | part.channel, 7, part.volume)});
    events_.push_back({0, 1, Short(0xB0 | part.channel, 10, part.pan)});
    events_.push_back({0, 1, Short(0xB0 | part.channel, 91, part.reverb)});
  }
  // The time is or'ed under the event kind, so it must fit in 24 bits; ParseScore rejects anything
  // above 0xFFFFFF.
  void Tempo(uint32_t microseconds) { events_.push_back({0, 0, kEventTempo | microseconds}); }
  void LoopMark(uint32_t tick) { events_.push_back({tick, 4, kEventNop}); }

  std::vector<TuneEvent> Sorted() {
    // The sort is stable so that events equal in tick and kind stay as added, such as the set-up
    // messages of a part.
    std::stable_sort(events_.begin(), events_.end(), [](const Pending& a, const Pending& b) {
      return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::vector<TuneEvent> out;
    for (const Pending& p : events_)
      out.push_back({p.tick, p.word});
    return out;
  }

 private:
  std::vector<Pending> events_;
};

// Returns false for an unreadable note or when the lengths do not add up to exactly 16 sixteenths.
// Notes may already be in the writer by then, so the caller has to give up the whole tune.
bool WriteLead(const Part& part, const std::string& bar, uint32_t barStart, Writer& writer) {
  uint32_t at = 0;
  for (const std::string& token : Words(bar)) {
    int key = 0, length = 0;
    if (!ParseNote(token, &key, &length))
      return false;
    if (key >= 0) {
      const bool onBeat = at % 4 == 0;
      // A steel drum rings on its own; a short gap keeps repeated notes apart.
      writer.Note(part, barStart + at * kSixteenth, length * kSixteenth - 3, key,
                  onBeat ? 108 : 94);
    }
    // Rests move the position too, so a silent bar is written "r/16"; a blank bar adds up to 0 and
    // fails.
    at += static_cast<uint32_t>(length);
  }
  return at == 16;
}

bool WriteHarmony(const Part& chords, const Part& bass, const std::string& bar, uint32_t barStart,
                  Writer& writer) {
  const std::vector<std::string> names = Words(bar);
  if (names.empty() || names.size() > 2)
    return false;
  // One chord fills the bar with 16 sixteenths, and two take 8 each.
  const uint32_t span = 16 / static_cast<uint32_t>(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    int root = 0;
    std::vector<int> intervals;
    if (!ParseChord(names[i], &root, &intervals))
      return false;
    const uint32_t start = barStart + static_cast<uint32_t>(i) * span * kSixteenth;
    // Guitar: the chord on every off-beat, voiced between F3 and E5.
    const int chordRoot = 53 + (root + 7) % 12;
    // A whole-bar chord sounds at 2, 6, 10 and 14, a half-bar chord at 2 and 6 of its own half.
    // The hits at 2 and 10 are the louder ones. The chord root lies between 53 and 64: for G, 53 +
    // 14 % 12 = 55.
    for (uint32_t pos = 2; pos < span; pos += 4) {
      for (int interval : intervals) {
        writer.Note(chords, start + pos * kSixteenth, 2 * kSixteenth - 4, chordRoot + interval,
                    pos % 8 == 2 ? 72 : 64);
      }
    }
    // Bass: root and fifth, a skip on the second beat.
    const int bassRoot = 29 + (root + 7) % 12;
    // Each step is start, length and semitones above the bass root, which lies between 29 and 40.
    // G gives 31, and its fifth 38.
    const int steps[][3] = {{0, 6, 0}, {6, 2, 7}, {8, 4, 0}, {12, 4, 7}};
    for (const auto& step : steps) {
      // The starts rise, so the first one outside the span ends the loop. A half-bar chord plays
      // just the steps at 0 and 6, which fill its 8 sixteenths exactly.
      if (static_cast<uint32_t>(step[0]) >= span)
        break;
      writer.Note(bass, start + step[0] * kSixteenth, step[1] * kSixteenth - 2, bassRoot + step[2],
                  step[0] == 0 ? 110 : 92);
    }
  }
  return true;
}

// The name is checked before anything is written, and an empty one is rejected like any other
// unknown pattern. The patterns share the hats, shaker and two conga hits and then add to them.
bool WriteDrums(const Part& drums, const std::string& pattern, uint32_t barStart, Writer& writer) {
  auto hit = [&](int pos, int key, int velocity) {
    writer.Note(drums, barStart + pos * kSixteenth, kSixteenth / 2, key, velocity);
  };
  const bool light = pattern == "light";
  const bool fill = pattern == "fill";
  if (!light && !fill && pattern != "groove" && pattern != "crash")
    return false;
  // A fill stops its hats and shaker halfway, leaving positions 8 to 15 to the toms.
  for (int pos = 0; pos < 16; ++pos) {
    if (fill && pos >= 8)
      break;
    if (pos % 2 == 0)
      hit(pos, 42, pos % 4 == 0 ? 72 : 52);  // closed hi-hat
    else
      hit(pos, 70, 34);  // shaker
  }
  hit(3, 62, 60);  // congas
  hit(11, 64, 64);
  if (!fill) {
    hit(10, 63, 70);
    hit(14, 64, 58);
  }
  // A light bar ends here, without kick or side stick.
  if (light)
    return true;
  hit(0, 36, 104);  // kick
  hit(6, 36, 70);
  hit(8, 36, 96);
  // Positions 4 and 12 are the second and fourth beats; a fill keeps only the first of the two.
  hit(4, 37, 88);  // side stick
  if (!fill)
    hit(12, 37, 88);
  if (pattern == "crash")
    hit(0, 49, 96);
  if (fill) {
    // Position and key pairs, falling in pitch. The velocity follows the position, so the fill
    // swells from 98 to 105.
    const int toms[][2] = {{8, 50}, {10, 50}, {12, 47}, {13, 47}, {14, 45}, {15, 45}};
    for (const auto& tom : toms)
      hit(tom[0], tom[1], 90 + tom[0]);
  }
  return true;
}

}  // namespace

// Reads all lines first, then checks the sections and parts, and only then plays the arrangement.
// A play line may therefore name sections that come later in the text. On failure the error is set
// and the events are left as they were.
bool ParseScore(std::string_view text, std::vector<TuneEvent>* events, std::string* error) {
  std::map<std::string, Part> parts;
  std::map<std::string, Section> sections;
  std::vector<std::string> order;
  // Microseconds per quarter note, used when the score has no tempo line: 120 quarters a minute.
  uint32_t tempo = 500000;
  // Points into the map of sections. Adding to a std::map does not move its elements, so this and
  // the list pointer below stay valid as sections are added.
  Section* current = nullptr;
  std::vector<std::string>* continued = nullptr;  // a bar list that goes on on the next line

  std::istringstream in{std::string(text)};
  int lineNumber = 0;
  auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(lineNumber) + ": " + why;
    return false;
  };
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    if (const size_t hash = line.find('#'); hash != std::string::npos) {
      // A '#' after a note letter is a sharp, not a comment.
      if (hash == 0 || line[hash - 1] == ' ' || line[hash - 1] == '\t')
        line.resize(hash);
    }
    const std::vector<std::string> words = Words(line);
    if (words.empty())
      continue;
    const std::string& head = words[0];
    if (head == "tempo" && words.size() == 2) {
      int value = 0;
      if (!ParseInt(words[1], &value) || value <= 0 || value > 0xFFFFFF)
        return fail("tempo");
      tempo = static_cast<uint32_t>(value);
      // Each line that is not a bar list clears this, so that a stray line of notes after it is
      // reported instead of joining an older list.
      continued = nullptr;
    } else if (head == "part" && words.size() == 7) {
      Part part;
      int channel = 0;
      if (!ParseInt(words[2], &channel) || channel < 1 || channel > 16 ||
          !ParseInt(words[3], &part.program) || !ParseInt(words[4], &part.volume) ||
          !ParseInt(words[5], &part.pan) || !ParseInt(words[6], &part.reverb)) {
        return fail("part: channel program volume pan reverb");
      }
      part.channel = channel - 1;
      // A later part line with the same name replaces the earlier one.
      parts[words[1]] = part;
      continued = nullptr;
    } else if (head == "section" && words.size() == 2) {
      // Creates the section or reopens it: naming one again adds bars to its lists.
      current = &sections[words[1]];
      continued = nullptr;
    } else if (head == "play") {
      // A later play line replaces the whole arrangement.
      order.assign(words.begin() + 1, words.end());
      continued = nullptr;
    } else if (head.back() == ':' && current != nullptr) {
      // The colon must touch the word, as in "lead:", and a section must be open.
      const std::string which = head.substr(0, head.size() - 1);
      continued = which == "chords"  ? &current->chords
                  : which == "lead"  ? &current->lead
                  : which == "drums" ? &current->drums
                                     : nullptr;
      if (continued == nullptr)
        return fail("unknown line " + which);
      for (const std::string& bar : Bars(line.substr(line.find(':') + 1))) {
        continued->push_back(bar);
      }
    } else if (continued != nullptr) {
      // A continuation: its first bar joins the last one when the line before ended in '|'.
      std::vector<std::string> bars = Bars(line);
      // "chords: Gm | C |" leaves a blank third bar, dropped here so that the next line's first
      // bar takes its place. Without the closing '|' the last bar is kept, and the next line still
      // starts a new bar.
      if (!continued->empty() && Words(continued->back()).empty())
        continued->pop_back();
      for (const std::string& bar : bars)
        continued->push_back(bar);
    } else {
      return fail("cannot read '" + head + "'");
    }
  }
  for (auto& [name, section] : sections) {
    for (auto* list : {&section.chords, &section.lead, &section.drums}) {
      // Drops the blank bar left by a closing '|', which would upset the count below. Blank bars
      // in the middle stay and are reported when the section is played.
      while (!list->empty() && Words(list->back()).empty())
        list->pop_back();
    }
    if (section.lead.size() != section.chords.size() ||
        section.drums.size() != section.chords.size()) {
      *error = "section " + name + ": chords, lead and drums differ in bars";
      return false;
    }
  }
  // Playing looks these parts up with operator[], which would quietly add a default part on
  // channel 0 if one were missing.
  for (const char* needed : {"lead", "chords", "bass", "drums"}) {
    if (!parts.count(needed)) {
      *error = std::string("missing part ") + needed;
      return false;
    }
  }

  Writer writer;
  writer.Tempo(tempo);
  for (const auto& [name, part] : parts)
    writer.SetUp(part);
  // Runs on through the whole arrangement, so a section played twice is written out twice at
  // different ticks.
  uint32_t barStart = 0;
  for (const std::string& name : order) {
    const auto found = sections.find(name);
    if (found == sections.end()) {
      *error = "play: no section " + name;
      return false;
    }
    const Section& s = found->second;
    for (size_t bar = 0; bar < s.chords.size(); ++bar, barStart += kBarTicks) {
      const std::string where = "section " + name + " bar " + std::to_string(bar + 1);
      if (!WriteLead(parts["lead"], s.lead[bar], barStart, writer)) {
        *error = where + ": the lead does not fill the bar";
        return false;
      }
      if (!WriteHarmony(parts["chords"], parts["bass"], s.chords[bar], barStart, writer)) {
        *error = where + ": bad chords";
        return false;
      }
      // Only the first word of a drum bar counts. A blank bar passes an empty name, which
      // WriteDrums refuses.
      if (!WriteDrums(parts["drums"], Words(s.drums[bar]).empty() ? "" : Words(s.drums[bar])[0],
                      barStart, writer)) {
        *error = where + ": bad drum pattern";
        return false;
      }
    }
  }
  // Still 0 when there is no play line or when the sections played have no bars.
  if (barStart == 0) {
    *error = "nothing to play";
    return false;
  }
  // Placed at the end of the last bar, not of the last note, so that the repeat keeps time even
  // after a closing rest.
  writer.LoopMark(barStart);
  *events = writer.Sorted();
  return true;
}

}  // namespace tools
