// SPDX-License-Identifier: GPL-3.0-or-later
// Stopping the tune from the game thread while its last buffer is being handed back, again and
// again; the thread sanitizer build runs it to show the player's shared state stays consistent.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "audio/MusicPlayer.h"
#include "midi_fixtures.h"
#include "platform/backends/headless/headless.h"
#include "platform/sound/midi.h"

namespace {

using pv::test::Encode;
using pv::test::NoteOff;
using pv::test::NoteOn;

pv::test::Bytes ShortTune() {
  pv::test::MidsForm form;
  form.buffers = {Encode({{0, NoteOn(60)}, {4, NoteOff(60)}}, false),
                  Encode({{0, NoteOn(64)}, {4, NoteOff(64)}}, false)};
  return pv::test::Mids(form);
}

// Plays until the last buffer has just been handed to the notification thread, waits `spin`
// rounds more, and then ends the tune by `stop`.
template <typename Stop>
void RaceTheLastBuffer(platform::headless::HeadlessBackend& backend, int spin, Stop stop) {
  for (int step = 0; step < 400 && platform::MidiQueuedBuffers() != 0; ++step) {
    backend.Advance(1);
  }
  std::atomic<int> count{0};
  while (count.fetch_add(1, std::memory_order_relaxed) < spin) {
  }
  stop();
}

TEST(MusicStopRace, StopWhileTheLastBufferComesBackNeverRestartsTheTune) {
  platform::headless::HeadlessBackend& backend = platform::headless::Install(640, 480);
  backend.RecordMidi(true);
  const pv::test::Bytes tune = ShortTune();
  pv::MusicPlayer player;
  ASSERT_TRUE(player.LoadImage(tune.data(), tune.size()));
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(player.Play());
    RaceTheLastBuffer(backend, (round % 16) * 500, [&] { EXPECT_TRUE(player.Stop()); });
    EXPECT_EQ(platform::MidiStreamRate(), 0) << "the stream is closed";
    // Give a repeat that slipped through every chance to show itself.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    EXPECT_EQ(platform::MidiStreamRate(), 0) << "nothing opened it again";
    EXPECT_FALSE(player.Stop()) << "nothing plays";
    backend.TakeMidiLog();
  }
}

TEST(MusicStopRace, DestroyingThePlayerWhileTheLastBufferComesBack) {
  platform::headless::HeadlessBackend& backend = platform::headless::Install(640, 480);
  backend.RecordMidi(true);
  const pv::test::Bytes tune = ShortTune();
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE(round);
    auto player = std::make_unique<pv::MusicPlayer>();
    ASSERT_TRUE(player->LoadImage(tune.data(), tune.size()));
    ASSERT_TRUE(player->Play());
    RaceTheLastBuffer(backend, (round % 8) * 1000, [&] { player.reset(); });
    EXPECT_EQ(platform::MidiStreamRate(), 0);
    backend.TakeMidiLog();
  }
}

}  // namespace
