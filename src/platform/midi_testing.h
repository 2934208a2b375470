#pragma once
// For tests and tools on the headless backend: the MIDI output sends its messages to an
// in-memory log instead of the synthesizer, each stamped with the output frame it fell on.
#include <cstdint>
#include <vector>

namespace platform {

struct MidiLogEntry {
  uint64_t frame = 0;  // output frames the MIDI output had rendered when the message went out
  std::vector<uint8_t> bytes;
};

// On: messages go to the log and no soundfont is needed. Off: back to the synthesizer. Has no
// effect while a stream is open.
void UseMidiRecorder(bool on);

// The messages logged since the last call, oldest first.
std::vector<MidiLogEntry> TakeMidiLog();

// Buffers queued on the open stream and not yet handed back; 0 when no stream is open.
uint32_t MidiQueuedBuffers();

// The rate of the open stream's output, 0 when none is open.
int32_t MidiStreamRate();

}  // namespace platform
