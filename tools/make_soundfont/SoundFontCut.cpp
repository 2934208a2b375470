/*
 * Shrinks an SF2 soundfont to what a set of notes needs. PresetsOfTune collects the distinct key
 * and velocity pairs played on each preset, and CutSoundFont follows them down the font, from
 * preset zones to instruments and from instrument zones to samples. Items are gathered under their
 * old numbers first; WriteLevel then writes both zone levels with the new ones, so the number maps
 * must be complete before it runs. The result is assigned only after the checks have passed, so a
 * failure leaves it as it was.
 */
#include "make_soundfont/SoundFontCut.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "core/LittleEndian.h"

namespace tools {
namespace {

// Generator numbers of the SF2 format that decide which zones a note reaches.
constexpr uint16_t kGenInstrument = 41;
constexpr uint16_t kGenKeyRange = 43;
constexpr uint16_t kGenVelRange = 44;
constexpr uint16_t kGenSampleId = 53;

constexpr size_t kPhdrSize = 38;
constexpr size_t kBagSize = 4;
constexpr size_t kModSize = 10;
constexpr size_t kGenSize = 4;
constexpr size_t kInstSize = 22;
constexpr size_t kShdrSize = 46;
// Every sample is followed by at least this many zero points, for the interpolator.
constexpr uint32_t kSamplePad = 46;
// Flags in a sample header's type field. A ROM sample's data lives in a synthesizer's memory, not
// in the file, so the cut refuses it.
constexpr uint16_t kRomSample = 0x8000;
constexpr uint16_t kCompressedSample = 0x10;

uint16_t U16(const uint8_t* p) {
  return pv::ReadLe16(p);
}
uint32_t U32(const uint8_t* p) {
  return pv::ReadLe32(p);
}
void Put16(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>* out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void Set16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Set32(uint8_t* p, uint32_t v) {
  Set16(p, v & 0xFFFF);
  Set16(p + 2, v >> 16);
}

// A view into the input font's bytes; it owns nothing and must not outlive them.
struct Span {
  const uint8_t* data = nullptr;
  size_t size = 0;
};

// The sub-chunks of one chunk body, by their four-character id.
bool ReadChunks(Span body, std::map<std::string, Span>* chunks, std::string* error) {
  size_t at = 0;
  while (at + 8 <= body.size) {
    const std::string id(reinterpret_cast<const char*>(body.data + at), 4);
    const uint32_t size = U32(body.data + at + 4);
    if (size > body.size - at - 8) {
      *error = "chunk " + id + " runs past its parent";
      return false;
    }
    Span span{body.data + at + 8, size};
    // A LIST is filed under its type, such as INFO, with its span starting after those four bytes,
    // ready for another ReadChunks. A repeated id replaces the earlier span.
    if (id == "LIST" && size >= 4) {
      const std::string type(reinterpret_cast<const char*>(span.data), 4);
      (*chunks)[type] = {span.data + 4, size - 4};
    } else {
      (*chunks)[id] = span;
    }
    at += 8 + size;
    // An odd chunk is padded to an even size; some fonts leave the pad out, which shows as a
    // next chunk that fits only without it.
    const auto fits = [&](size_t from) {
      return from + 8 <= body.size && U32(body.data + from + 4) <= body.size - from - 8;
    };
    // A 5-byte chunk at 0 ends at 13, so the next should start at 14. The pad counts as left out
    // only if a chunk fits at 13 and none at 14; if both or neither fit, it is skipped.
    if ((size & 1) != 0 && !(fits(at) && !fits(at + 1))) {
      ++at;
    }
  }
  return true;
}

// One table of the preset data: fixed-size records, the last a terminal one.
struct Table {
  Span span;
  size_t recordSize = 0;
  // Includes the terminal record, so real items stop at Count() - 2.
  size_t Count() const { return span.size / recordSize; }
  const uint8_t* At(size_t i) const { return span.data + i * recordSize; }
};

// Both ends are inclusive. The defaults let a zone without a range generator take all 128 values.
struct Range {
  uint8_t lo = 0;
  uint8_t hi = 127;
};

// A zone: its generator and modulator spans, its ranges, and what it leads to (an instrument
// or a sample; none for a global zone).
struct Zone {
  // Half-open ranges of indexes into the font's original tables, from which WriteLevel later
  // copies the records.
  uint32_t genFirst = 0;
  uint32_t genEnd = 0;
  uint32_t modFirst = 0;
  uint32_t modEnd = 0;
  Range keys;
  Range velocities;
  int32_t target = -1;
};

// Key and velocity must both fit: with keys 60 to 72, a note on 72 can reach the zone, one on 73
// cannot.
bool Reaches(const Zone& zone, const PresetNote& note) {
  return note.key >= zone.keys.lo && note.key <= zone.keys.hi &&
         note.velocity >= zone.velocities.lo && note.velocity <= zone.velocities.hi;
}

// The zones of the header at `index` of `headers`, whose bag index sits at `bagField`.
bool ReadZones(const Table& headers, size_t index, size_t bagField, const Table& bags,
               const Table& gens, const Table& mods, uint16_t terminalGen, std::vector<Zone>* zones,
               std::string* error) {
  // A header stores only where its bags start; the next header's start is the end. So `index` must
  // not be the terminal record, which the callers check.
  const uint32_t first = U16(headers.At(index) + bagField);
  const uint32_t end = U16(headers.At(index + 1) + bagField);
  // Bag `end` must exist too, as it closes the last zone: for 4 to 6, zones 4 and 5 are read and
  // bag 6 ends zone 5.
  if (first > end || end >= bags.Count()) {
    *error = "a zone list is out of order";
    return false;
  }
  for (uint32_t b = first; b < end; ++b) {
    Zone zone;
    zone.genFirst = U16(bags.At(b));
    zone.genEnd = U16(bags.At(b + 1));
    zone.modFirst = U16(bags.At(b) + 2);
    zone.modEnd = U16(bags.At(b + 1) + 2);
    if (zone.genFirst > zone.genEnd || zone.genEnd >= gens.Count() || zone.modFirst > zone.modEnd ||
        zone.modEnd >= mods.Count()) {
      *error = "a zone's generators or modulators are out of order";
      return false;
    }
    for (uint32_t g = zone.genFirst; g < zone.genEnd; ++g) {
      const uint16_t oper = U16(gens.At(g));
      const uint8_t* amount = gens.At(g) + 2;
      if (oper == kGenKeyRange) {
        zone.keys = {amount[0], amount[1]};
      } else if (oper == kGenVelRange) {
        zone.velocities = {amount[0], amount[1]};
      } else if (oper == terminalGen && g + 1 == zone.genEnd) {
        // The target counts only as the zone's last generator; found earlier, it leaves the zone
        // without one.
        zone.target = U16(amount);
      }
    }
    zones->push_back(zone);
  }
  return true;
}

// The terminating zero and the pad are part of the stored size, unlike the pad in Chunk: a text of
// two or three letters takes 4 bytes.
std::vector<uint8_t> InfoString(const char* id, const std::string& text) {
  std::vector<uint8_t> out(id, id + 4);
  std::string padded = text;
  padded.push_back('\0');
  if (padded.size() & 1) {
    padded.push_back('\0');
  }
  Put32(&out, static_cast<uint32_t>(padded.size()));
  out.insert(out.end(), padded.begin(), padded.end());
  return out;
}

// The stored size leaves out the pad, as RIFF asks: a 5-byte body gives size 5 and 14 bytes in
// all, so chunks can be joined directly.
std::vector<uint8_t> Chunk(const char* id, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> out(id, id + 4);
  Put32(&out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() & 1) {
    out.push_back(0);
  }
  return out;
}

std::vector<uint8_t> List(const char* type, const std::vector<std::vector<uint8_t>>& chunks) {
  std::vector<uint8_t> body(type, type + 4);
  for (const std::vector<uint8_t>& c : chunks) {
    body.insert(body.end(), c.begin(), c.end());
  }
  return Chunk("LIST", body);
}

// What the cut keeps of one preset or instrument: its header record and its kept zones.
struct Kept {
  // Points into the input font's table, so comparing addresses gives the records' order there.
  const uint8_t* header = nullptr;
  std::vector<Zone> zones;
};

// Writes the kept headers with their bags, generators and modulators; each zone's last
// generator (instrument or sample) is renumbered through `renumber`.
void WriteLevel(const std::vector<Kept>& kept, size_t headerSize, size_t bagField,
                const char* terminalName, const Table& gens, const Table& mods,
                uint16_t terminalGen, const std::map<int32_t, int32_t>& renumber,
                std::vector<uint8_t>* headers, std::vector<uint8_t>* bags,
                std::vector<uint8_t>* genOut, std::vector<uint8_t>* modOut) {
  // Running totals of the records written. Each bag stores the totals before its own records, and
  // the next bag marks its end: zones of 3 and 2 generators start at 0 and 3, and the terminal bag
  // holds 5.
  uint32_t bagCount = 0;
  uint32_t genCount = 0;
  uint32_t modCount = 0;
  for (const Kept& k : kept) {
    // An offset, not a pointer, because inserting may move the vector's storage.
    const size_t at = headers->size();
    headers->insert(headers->end(), k.header, k.header + headerSize);
    Set16(headers->data() + at + bagField, bagCount);
    for (const Zone& zone : k.zones) {
      Put16(bags, genCount);
      Put16(bags, modCount);
      ++bagCount;
      for (uint32_t g = zone.genFirst; g < zone.genEnd; ++g) {
        const size_t gat = genOut->size();
        genOut->insert(genOut->end(), gens.At(g), gens.At(g) + kGenSize);
        if (U16(gens.At(g)) == terminalGen && zone.target >= 0) {
          // at() throws on a number the map lacks. CutSoundFont keeps a zone with a target only
          // together with that target, so each one has its new number here.
          Set16(genOut->data() + gat + 2, static_cast<uint32_t>(renumber.at(zone.target)));
        }
        ++genCount;
      }
      for (uint32_t m = zone.modFirst; m < zone.modEnd; ++m) {
        modOut->insert(modOut->end(), mods.At(m), mods.At(m) + kModSize);
        ++modCount;
      }
    }
  }
  // The terminal records.
  const size_t at = headers->size();
  headers->resize(at + headerSize, 0);
  std::memcpy(headers->data() + at, terminalName, std::strlen(terminalName));
  Set16(headers->data() + at + bagField, bagCount);
  Put16(bags, genCount);
  Put16(bags, modCount);
  genOut->resize(genOut->size() + kGenSize, 0);
  modOut->resize(modOut->size() + kModSize, 0);
}

}  // namespace

// Bank and program are remembered per channel, and a note is filed under the pair in force when it
// starts, so the events must be in playing order. The map and sets drop repeats and sort the
// presets by bank, then program.
std::vector<PresetUse> PresetsOfTune(const DecodedTune& tune) {
  uint16_t bank[16] = {};
  uint16_t program[16] = {};
  // Channel index 9 is MIDI's drum channel. Soundfonts keep drum kits in bank 128, so the bank
  // changes below leave this channel alone.
  bank[9] = 128;
  std::map<std::pair<uint16_t, uint16_t>, std::set<std::pair<uint8_t, uint8_t>>> notes;
  for (const TuneEvent& event : tune.events) {
    if ((event.word & 0xFF000000u) != kEventShort) {
      continue;
    }
    // The low three bytes are status and two data bytes: 0x643C90 starts key 60 on channel 0 with
    // velocity 100.
    const uint8_t status = static_cast<uint8_t>(event.word);
    const uint8_t d1 = static_cast<uint8_t>(event.word >> 8) & 0x7F;
    const uint8_t d2 = static_cast<uint8_t>(event.word >> 16) & 0x7F;
    const int channel = status & 0x0F;
    switch (status & 0xF0) {
      case 0xB0:
        if (d1 == 0 && channel != 9) {
          bank[channel] = d2;
        }
        break;
      case 0xC0:
        program[channel] = d1;
        break;
      case 0x90:
        // A note-on with velocity 0 is MIDI's other form of note-off.
        if (d2 > 0) {
          notes[{bank[channel], program[channel]}].insert({d1, d2});
        }
        break;
      default:
        break;
    }
  }
  std::vector<PresetUse> uses;
  for (const auto& [preset, played] : notes) {
    PresetUse use{preset.first, preset.second, {}};
    for (const auto& [key, velocity] : played) {
      use.notes.push_back({key, velocity});
    }
    uses.push_back(use);
  }
  return uses;
}

// Returns false with the reason in `error`, which must come in empty, as the message for a missing
// chunk is set only then. `uses` should name a preset once, as PresetsOfTune does; a repeated one
// would be written twice.
bool CutSoundFont(const std::vector<uint8_t>& font, const std::vector<PresetUse>& uses,
                  const std::string& name, std::vector<uint8_t>* cut, CutReport* report,
                  std::string* error) {
  if (font.size() < 12 || std::memcmp(font.data(), "RIFF", 4) != 0 ||
      std::memcmp(font.data() + 8, "sfbk", 4) != 0) {
    *error = "not an SF2 soundfont";
    return false;
  }
  const uint32_t riffSize = U32(font.data() + 4);
  // The RIFF size counts the four bytes of the form type, hence the minimum of 4. Bytes after the
  // chunk are ignored.
  if (riffSize < 4 || riffSize > font.size() - 8) {
    *error = "the RIFF chunk runs past the file";
    return false;
  }
  std::map<std::string, Span> top;
  if (!ReadChunks({font.data() + 12, riffSize - 4}, &top, error)) {
    return false;
  }
  std::map<std::string, Span> info;
  std::map<std::string, Span> sdta;
  std::map<std::string, Span> pdta;
  if (top.count("INFO") == 0 || top.count("sdta") == 0 || top.count("pdta") == 0 ||
      !ReadChunks(top["INFO"], &info, error) || !ReadChunks(top["sdta"], &sdta, error) ||
      !ReadChunks(top["pdta"], &pdta, error)) {
    if (error->empty()) {
      *error = "INFO, sdta or pdta is missing";
    }
    return false;
  }
  const char* const tables[] = {"phdr", "pbag", "pmod", "pgen", "inst",
                                "ibag", "imod", "igen", "shdr"};
  const size_t sizes[] = {kPhdrSize, kBagSize, kModSize, kGenSize, kInstSize,
                          kBagSize,  kModSize, kGenSize, kShdrSize};
  Table t[9];
  for (int i = 0; i < 9; ++i) {
    // Even an empty table has its terminal record, so Count() is at least 1 from here on.
    if (pdta.count(tables[i]) == 0 || pdta[tables[i]].size % sizes[i] != 0 ||
        pdta[tables[i]].size < sizes[i]) {
      *error = std::string("the ") + tables[i] + " table is missing or damaged";
      return false;
    }
    t[i] = {pdta[tables[i]], sizes[i]};
  }
  const Table &phdr = t[0], &pbag = t[1], &pmod = t[2], &pgen = t[3], &inst = t[4], &ibag = t[5],
              &imod = t[6], &igen = t[7], &shdr = t[8];
  if (sdta.count("smpl") == 0) {
    *error = "the font holds no samples";
    return false;
  }
  const Span smpl = sdta["smpl"];
  // sm24 holds the low 8 bits of 24-bit points, one byte for each 16-bit point in smpl. If it is
  // too short it is ignored and the cut is a 16-bit font.
  const bool has24 = sdta.count("sm24") != 0 && sdta["sm24"].size >= smpl.size / 2;
  const uint32_t totalPoints = static_cast<uint32_t>(smpl.size / 2);

  // The presets, with the zones the notes reach; each instrument gathers the notes that reach
  // it through any preset zone.
  std::vector<Kept> presets;
  std::map<int32_t, std::vector<PresetNote>> instrumentNotes;
  for (const PresetUse& use : uses) {
    bool found = false;
    for (size_t p = 0; p + 1 < phdr.Count(); ++p) {
      if (U16(phdr.At(p) + 20) != use.program || U16(phdr.At(p) + 22) != use.bank) {
        continue;
      }
      std::vector<Zone> zones;
      if (!ReadZones(phdr, p, 24, pbag, pgen, pmod, kGenInstrument, &zones, error)) {
        return false;
      }
      Kept kept{phdr.At(p), {}};
      for (size_t z = 0; z < zones.size(); ++z) {
        const Zone& zone = zones[z];
        // Only the first zone can be global; a later one without an instrument is dropped.
        if (zone.target < 0) {
          if (z == 0) {
            kept.zones.push_back(zone);  // the global zone: defaults for all the others
          }
          continue;
        }
        // The last record is the terminal one, and ReadZones will need the header after this
        // instrument's.
        if (static_cast<size_t>(zone.target) + 1 >= inst.Count()) {
          *error = "a preset zone names an instrument that does not exist";
          return false;
        }
        bool reached = false;
        for (const PresetNote& note : use.notes) {
          if (Reaches(zone, note)) {
            // The loop goes on after the first hit, since the instrument's own zones are chosen by
            // the full list of notes.
            instrumentNotes[zone.target].push_back(note);
            reached = true;
          }
        }
        if (reached) {
          kept.zones.push_back(zone);
        }
      }
      // The preset is kept even when no zone was reached, so its number still exists in the cut.
      presets.push_back(kept);
      found = true;
      break;
    }
    if (!found) {
      *error =
          "the font has no preset " + std::to_string(use.bank) + ":" + std::to_string(use.program);
      return false;
    }
  }
  // Presets in the font's own order, so the cut reads like a smaller font.
  std::sort(presets.begin(), presets.end(),
            [](const Kept& a, const Kept& b) { return a.header < b.header; });

  std::vector<Kept> instruments;
  std::map<int32_t, int32_t> instrumentNumber;
  std::set<int32_t> sampleSet;
  // The map runs by old index, which keeps the font's order: old 7 and 12 become 0 and 1.
  for (const auto& [index, notes] : instrumentNotes) {
    std::vector<Zone> zones;
    if (!ReadZones(inst, static_cast<size_t>(index), 20, ibag, igen, imod, kGenSampleId, &zones,
                   error)) {
      return false;
    }
    Kept kept{inst.At(static_cast<size_t>(index)), {}};
    for (size_t z = 0; z < zones.size(); ++z) {
      const Zone& zone = zones[z];
      if (zone.target < 0) {
        if (z == 0) {
          kept.zones.push_back(zone);
        }
        continue;
      }
      if (static_cast<size_t>(zone.target) + 1 >= shdr.Count()) {
        *error = "an instrument zone names a sample that does not exist";
        return false;
      }
      // Only notes that came through a preset zone are tested, so a sample drops out when no kept
      // zone or stereo partner leads to it.
      if (std::any_of(notes.begin(), notes.end(),
                      [&](const PresetNote& n) { return Reaches(zone, n); })) {
        kept.zones.push_back(zone);
        sampleSet.insert(zone.target);
        // A stereo sample's other half goes with it.
        const uint16_t type = U16(shdr.At(static_cast<size_t>(zone.target)) + 44);
        const uint16_t link = U16(shdr.At(static_cast<size_t>(zone.target)) + 42);
        // Type bits 2 and 4 mark a right and a left half. The + 1 keeps the link off the terminal
        // record, and the set holds a partner once even if a zone also reaches it.
        if ((type & 0x6) != 0 && link + 1u < shdr.Count()) {
          sampleSet.insert(link);
        }
      }
    }
    instrumentNumber[index] = static_cast<int32_t>(instruments.size());
    instruments.push_back(kept);
  }

  // The samples, each followed by its zero points; loops move with their sample.
  std::map<int32_t, int32_t> sampleNumber;
  std::vector<uint8_t> points;
  std::vector<uint8_t> points24;
  std::vector<uint8_t> headers;
  for (const int32_t s : sampleSet) {
    const uint8_t* h = shdr.At(static_cast<size_t>(s));
    const uint32_t start = U32(h + 20);
    const uint32_t end = U32(h + 24);
    // A compressed sample (SF3) is a stream of bytes, its loop counted in decoded points from
    // its own start; a plain one is 16-bit points with loops counted from the font's first.
    const bool compressed = (U16(h + 44) & kCompressedSample) != 0;
    const uint32_t unit = compressed ? 1 : 2;
    // These checks keep the copies below inside smpl, and inside sm24, which has a byte for each
    // point. Compressed streams cannot go with sm24, whose bytes match plain points one to one.
    if ((U16(h + 44) & kRomSample) != 0 || start > end ||
        end > (compressed ? smpl.size : totalPoints) || (compressed && has24)) {
      *error = "a sample lies outside the font's sample data";
      return false;
    }
    // If the first sample is points 1000 to 1500, it lands at 0 to 500 with 46 zero points after
    // it, and the next plain one starts at 546.
    const uint32_t newStart = static_cast<uint32_t>(points.size() / unit);
    points.insert(points.end(), smpl.data + unit * static_cast<size_t>(start),
                  smpl.data + unit * static_cast<size_t>(end));
    if (!compressed) {
      // Two bytes a point here and one in sm24 below, which keeps both arrays in step.
      points.resize(points.size() + 2 * kSamplePad, 0);
    }
    if (has24) {
      const Span sm24 = sdta["sm24"];
      points24.insert(points24.end(), sm24.data + start, sm24.data + end);
      points24.resize(points24.size() + kSamplePad, 0);
    }
    const size_t at = headers.size();
    headers.insert(headers.end(), h, h + kShdrSize);
    Set32(headers.data() + at + 20, newStart);
    Set32(headers.data() + at + 24, newStart + (end - start));
    if (!compressed) {
      // For that first sample the shift is -1000, so a loop start of 1100 becomes 100. A loop
      // field of 0 would turn negative and wrap in 32 bits; the clamp makes it 0.
      const int64_t shift = static_cast<int64_t>(newStart) - static_cast<int64_t>(start);
      const int64_t limit = static_cast<int64_t>(points.size() / 2);
      for (const size_t field : {size_t{28}, size_t{32}}) {
        const int64_t moved = std::clamp<int64_t>(U32(h + field) + shift, 0, limit);
        Set32(headers.data() + at + field, static_cast<uint32_t>(moved));
      }
    }
    // C++17 evaluates the right side before operator[] adds the key, so the first sample gets 0.
    sampleNumber[s] = static_cast<int32_t>(sampleNumber.size());
    // Added to the caller's value; the zero points are not counted.
    report->sampleBytes += static_cast<uint64_t>(unit) * (end - start);
  }
  // Links point at the new numbers (a partner the cut lost leaves the sample alone).
  for (const auto& [old, number] : sampleNumber) {
    // This takes a second pass because a partner may be numbered after its sample. The copied
    // headers still hold old links, which are the map's keys.
    uint8_t* h = headers.data() + static_cast<size_t>(number) * kShdrSize;
    const uint16_t link = U16(h + 42);
    const auto partner = sampleNumber.find(link);
    if ((U16(h + 44) & 0x6) != 0) {
      Set16(h + 42, partner != sampleNumber.end() ? static_cast<uint32_t>(partner->second) : 0);
    }
  }
  headers.resize(headers.size() + kShdrSize, 0);
  std::memcpy(headers.data() + headers.size() - kShdrSize, "EOS", 3);

  std::vector<uint8_t> phdrOut, pbagOut, pgenOut, pmodOut;
  // Presets need the instruments' new numbers and instruments the samples', so both calls wait for
  // those maps.
  WriteLevel(presets, kPhdrSize, 24, "EOP", pgen, pmod, kGenInstrument, instrumentNumber, &phdrOut,
             &pbagOut, &pgenOut, &pmodOut);
  std::vector<uint8_t> instOut, ibagOut, igenOut, imodOut;
  WriteLevel(instruments, kInstSize, 20, "EOI", igen, imod, kGenSampleId, sampleNumber, &instOut,
             &ibagOut, &igenOut, &imodOut);

  std::vector<std::vector<uint8_t>> infoChunks;
  const std::vector<uint8_t> version =
      info.count("ifil") != 0 && info["ifil"].size == 4
          ? std::vector<uint8_t>(info["ifil"].data, info["ifil"].data + 4)
          : std::vector<uint8_t>{2, 0, 1, 0};
  infoChunks.push_back(Chunk("ifil", version));
  infoChunks.push_back(InfoString("isng", "EMU8000"));
  infoChunks.push_back(InfoString("INAM", name));
  // Who made the instruments, and on what terms (the whole licence text is in ICMT).
  for (const char* kept : {"ICOP", "IENG", "ICMT"}) {
    if (info.count(kept) != 0) {
      const Span s = info[kept];
      std::string text(reinterpret_cast<const char*>(s.data), s.size);
      // Cut at the first zero, as InfoString adds its own; text without one stays whole.
      text = text.substr(0, text.find('\0'));
      infoChunks.push_back(InfoString(kept, text));
    }
  }
  std::vector<std::vector<uint8_t>> sampleChunks = {Chunk("smpl", points)};
  if (has24) {
    sampleChunks.push_back(Chunk("sm24", points24));
  }
  // SF2 fixes this order: INFO, sdta, pdta, and within pdta the nine tables as listed, with
  // modulators before generators.
  const std::vector<uint8_t> body = [&] {
    std::vector<uint8_t> b = {'s', 'f', 'b', 'k'};
    for (const std::vector<uint8_t>& list :
         {List("INFO", infoChunks), List("sdta", sampleChunks),
          List("pdta", {Chunk("phdr", phdrOut), Chunk("pbag", pbagOut), Chunk("pmod", pmodOut),
                        Chunk("pgen", pgenOut), Chunk("inst", instOut), Chunk("ibag", ibagOut),
                        Chunk("imod", imodOut), Chunk("igen", igenOut), Chunk("shdr", headers)})}) {
      b.insert(b.end(), list.begin(), list.end());
    }
    return b;
  }();
  *cut = Chunk("RIFF", body);
  // The counts leave out the terminal records.
  report->presets = static_cast<int32_t>(presets.size());
  report->instruments = static_cast<int32_t>(instruments.size());
  report->samples = static_cast<int32_t>(sampleNumber.size());
  return true;
}

}  // namespace tools
