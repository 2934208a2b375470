// The sound device stand-in, heard through the headless output: what a buffer sounds like with
// its volume, balance and rate, restart and stop, refused values and formats, and the log.
#include "platform/sound/dsound.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/backends/headless/headless.h"
#include "platform/sound/audio_output.h"
#include "platform/sound/volume.h"

namespace {

using namespace platform;

HWND AnyWindow() {
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(1));
}

WAVEFORMATEX Pcm(WORD channels, WORD bits, DWORD rate) {
  WAVEFORMATEX f;
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = channels;
  f.wBitsPerSample = bits;
  f.nSamplesPerSec = rate;
  f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  f.nAvgBytesPerSec = rate * f.nBlockAlign;
  return f;
}

class DirectSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = &headless::Install();
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds_, nullptr), DS_OK);
    ASSERT_EQ(ds_->SetCooperativeLevel(AnyWindow(), DSSCL_NORMAL), DS_OK);
    backend_->ClearEffectPlays();
  }
  void TearDown() override {
    for (LPDIRECTSOUNDBUFFER b : buffers_) {
      b->Release();
    }
    ds_->Release();
    EXPECT_FALSE(backend_->AudioIsOpen());  // the last release closes the output
  }

  // A static buffer with every control, filled with `bytes`.
  LPDIRECTSOUNDBUFFER Make(const WAVEFORMATEX& format, const std::vector<uint8_t>& bytes) {
    WAVEFORMATEX f = format;
    DSBUFFERDESC desc;
    desc.dwSize = 20;
    desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY | DSBCAPS_STATIC;
    desc.dwBufferBytes = static_cast<DWORD>(bytes.size());
    desc.lpwfxFormat = &f;
    LPDIRECTSOUNDBUFFER b = nullptr;
    EXPECT_EQ(ds_->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
    if (b == nullptr) {
      return nullptr;
    }
    void* p1 = nullptr;
    DWORD n1 = 0;
    EXPECT_EQ(b->Lock(0, desc.dwBufferBytes, &p1, &n1, nullptr, nullptr, 0), DS_OK);
    EXPECT_EQ(n1, desc.dwBufferBytes);
    std::memcpy(p1, bytes.data(), n1);
    EXPECT_EQ(b->Unlock(p1, n1, nullptr, 0), DS_OK);
    buffers_.push_back(b);
    return b;
  }

  // 16-bit mono at the output's own rate, so samples arrive unchanged.
  LPDIRECTSOUNDBUFFER MakeConstant(int16_t value, int frames) {
    std::vector<uint8_t> bytes(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
      std::memcpy(&bytes[static_cast<size_t>(i) * 2], &value, 2);
    }
    return Make(Pcm(1, 16, 48000), bytes);
  }

  // 16-bit mono, sample i is i * 8: positions can be read back from the output.
  LPDIRECTSOUNDBUFFER MakeRamp(int frames) {
    std::vector<uint8_t> bytes(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
      const int16_t v = static_cast<int16_t>(i * 8);
      std::memcpy(&bytes[static_cast<size_t>(i) * 2], &v, 2);
    }
    return Make(Pcm(1, 16, 48000), bytes);
  }

  static int RampIndex(float sample) { return static_cast<int>(std::lround(sample * 32768 / 8)); }

  // What the buffers added up to, as the mixer had them before lowering the whole mix.
  std::vector<float> Pull(int32_t frames) {
    std::vector<float> out = backend_->PullAudio(frames);
    for (float& s : out) {
      s /= kMixGain;
    }
    return out;
  }

  headless::HeadlessBackend* backend_ = nullptr;
  LPDIRECTSOUND ds_ = nullptr;
  std::vector<LPDIRECTSOUNDBUFFER> buffers_;
};

TEST_F(DirectSoundTest, VolumeAndBalanceAttenuateAsDecibels) {
  struct Case {
    const char* what;
    LONG volume, pan;
    float left, right;
  };
  const float half = 0.5f;
  const Case cases[] = {
      {"centre", 0, 0, half, half},
      {"right by 20 dB", 0, 2000, half * 0.1f, half},
      {"left by 6 dB", 0, -600, half, half * std::pow(10.0f, -0.3f)},
      {"full right", 0, DSBPAN_RIGHT, half * 1e-5f, half},
      {"full left", 0, DSBPAN_LEFT, half, half * 1e-5f},
      {"20 dB down", -2000, 0, half * 0.1f, half * 0.1f},
      {"both", -2000, 2000, half * 0.01f, half * 0.1f},
  };
  LPDIRECTSOUNDBUFFER b = MakeConstant(16384, 64);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
    ASSERT_EQ(b->SetPan(c.pan), DS_OK);
    const std::vector<float> out = Pull(100);  // through the loop point
    for (size_t i = 0; i < out.size(); i += 2) {
      ASSERT_NEAR(out[i], c.left, 1e-6f) << "frame " << i / 2;
      ASSERT_NEAR(out[i + 1], c.right, 1e-6f) << "frame " << i / 2;
    }
  }
}

// The player's effects level lowers every buffer alike; a buffer plays on (and a one-shot ends)
// while it is off, so nothing is left to sound when it is turned up again.
TEST_F(DirectSoundTest, TheEffectsLevelScalesTheMixAndSoundsPlayOnWhileOff) {
  LPDIRECTSOUNDBUFFER b = MakeRamp(300);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  SetEffectsLevel(SoundLevel::Quiet);
  std::vector<float> out = Pull(100);
  EXPECT_NEAR(out[2 * 50], LevelGain(SoundLevel::Quiet) * 50 * 8 / 32768.0f, 1e-6f);
  SetEffectsLevel(SoundLevel::Off);
  out = Pull(150);
  for (const float sample : out) {
    ASSERT_EQ(sample, 0.0f);
  }
  SetEffectsLevel(SoundLevel::Normal);
  out = Pull(10);
  EXPECT_EQ(RampIndex(out[0]), 250) << "the position moved on while off";
  out = Pull(100);
  EXPECT_EQ(out[2 * 60], 0.0f) << "and the one-shot ended at its end";
}

TEST_F(DirectSoundTest, BuffersAreConvertedOnceAndAddedTogether) {
  // 8-bit stereo: 0xC0 is +0.5, 0x40 is -0.5.
  LPDIRECTSOUNDBUFFER stereo8 = Make(Pcm(2, 8, 48000), std::vector<uint8_t>(128, 0));
  ASSERT_NE(stereo8, nullptr);
  std::vector<uint8_t> lr(128);
  for (size_t i = 0; i < lr.size(); i += 2) {
    lr[i] = 0xC0;
    lr[i + 1] = 0x40;
  }
  void* p = nullptr;
  DWORD n = 0;
  ASSERT_EQ(stereo8->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
  std::memcpy(p, lr.data(), n);
  ASSERT_EQ(stereo8->Unlock(p, n, nullptr, 0), DS_OK);  // filled again: converted again

  LPDIRECTSOUNDBUFFER mono16 = MakeConstant(8192, 32);  // +0.25 on both sides
  ASSERT_EQ(stereo8->Play(0, 0, 0), DS_OK);
  ASSERT_EQ(mono16->Play(0, 0, 0), DS_OK);
  const std::vector<float> out = Pull(70);
  EXPECT_FLOAT_EQ(out[0], 0.75f);
  EXPECT_FLOAT_EQ(out[1], -0.25f);
  EXPECT_FLOAT_EQ(out[2 * 31], 0.75f);
  EXPECT_FLOAT_EQ(out[2 * 32], 0.5f);  // the 32-frame buffer has ended
  EXPECT_FLOAT_EQ(out[2 * 32 + 1], -0.5f);
  EXPECT_FLOAT_EQ(out[2 * 63], 0.5f);
  EXPECT_FLOAT_EQ(out[2 * 64], 0.0f);  // both ended
}

TEST_F(DirectSoundTest, TheGamesFormatIsResampledToTheOutput) {
  // 8-bit mono at 22050 Hz, as the game's effects are: 2205 frames are a tenth of a second.
  LPDIRECTSOUNDBUFFER b = Make(Pcm(1, 8, 22050), std::vector<uint8_t>(2205, 0xA0));
  ASSERT_NE(b, nullptr);
  DWORD hz = 0;
  ASSERT_EQ(b->GetFrequency(&hz), DS_OK);
  EXPECT_EQ(hz, 22050u);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  const std::vector<float> out = Pull(4800 + 100);
  for (int frame : {0, 2400, 4799}) {
    EXPECT_FLOAT_EQ(out[2 * frame], 0.25f);
    EXPECT_FLOAT_EQ(out[2 * frame + 1], 0.25f);
  }
  int lastSounding = -1;
  for (size_t i = 0; i < out.size(); i += 2) {
    if (out[i] != 0.0f) {
      lastSounding = static_cast<int>(i / 2);
    }
  }
  EXPECT_EQ(lastSounding, 4799);  // lasts its tenth of a second at the output rate too
  DWORD status = 1;
  ASSERT_EQ(b->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, 0u);
}

TEST_F(DirectSoundTest, PlayingAgainJumpsInsteadOfSoundingTwice) {
  LPDIRECTSOUNDBUFFER b = MakeRamp(1000);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  std::vector<float> out = Pull(300);
  EXPECT_EQ(RampIndex(out[2 * 299]), 299);
  DWORD play = 0;
  ASSERT_EQ(b->GetCurrentPosition(&play, nullptr), DS_OK);
  EXPECT_EQ(play, 300u * 2);

  ASSERT_EQ(b->SetCurrentPosition(200), DS_OK);  // byte 200 is frame 100
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  ASSERT_EQ(b->GetCurrentPosition(&play, nullptr), DS_OK);
  EXPECT_EQ(play, 200u);  // reported at once, before the mixer has run
  out = Pull(10);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(RampIndex(out[2 * i]), 100 + i);  // one copy, from the new position
  }
}

TEST_F(DirectSoundTest, StopHoldsThePositionAndAOneShotEndsOnItsOwn) {
  LPDIRECTSOUNDBUFFER b = MakeRamp(100);
  DWORD status = 0;
  ASSERT_EQ(b->Stop(), DS_OK);  // stopping a silent buffer changes nothing
  ASSERT_EQ(b->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, 0u);

  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  ASSERT_EQ(b->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  backend_->PullAudio(150);  // looped once
  ASSERT_EQ(b->Stop(), DS_OK);
  ASSERT_EQ(b->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, 0u);
  std::vector<float> out = Pull(20);
  for (float s : out) {
    ASSERT_EQ(s, 0.0f);
  }
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);  // goes on from where it stopped, once
  out = Pull(60);
  EXPECT_EQ(RampIndex(out[0]), 50);
  EXPECT_EQ(RampIndex(out[2 * 49]), 99);
  EXPECT_EQ(out[2 * 50], 0.0f);
  ASSERT_EQ(b->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, 0u);
}

TEST_F(DirectSoundTest, RefusedValuesLeaveTheOldSetting) {
  LPDIRECTSOUNDBUFFER b = MakeConstant(16384, 64);
  ASSERT_EQ(b->SetPan(3000), DS_OK);
  ASSERT_EQ(b->SetVolume(-500), DS_OK);
  ASSERT_EQ(b->SetFrequency(24000), DS_OK);
  EXPECT_EQ(b->SetPan(10001), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetPan(-10001), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetFrequency(99), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetFrequency(200001), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetCurrentPosition(128), DSERR_INVALIDPARAM);  // past the last byte
  LONG pan = 0;
  LONG volume = 0;
  DWORD hz = 0;
  ASSERT_EQ(b->GetPan(&pan), DS_OK);
  ASSERT_EQ(b->GetVolume(&volume), DS_OK);
  ASSERT_EQ(b->GetFrequency(&hz), DS_OK);
  EXPECT_EQ(pan, 3000);
  EXPECT_EQ(volume, -500);
  EXPECT_EQ(hz, 24000u);
  ASSERT_EQ(b->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
  ASSERT_EQ(b->GetFrequency(&hz), DS_OK);
  EXPECT_EQ(hz, 48000u);
}

TEST_F(DirectSoundTest, AnotherRatePlaysFasterOrSlower) {
  LPDIRECTSOUNDBUFFER b = MakeRamp(1000);
  ASSERT_EQ(b->SetFrequency(96000), DS_OK);  // twice as fast
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  std::vector<float> out = Pull(10);
  EXPECT_EQ(RampIndex(out[2 * 9]), 18);
  ASSERT_EQ(b->SetFrequency(24000), DS_OK);  // half speed: halfway between two samples
  out = Pull(2);
  EXPECT_NEAR(out[0] * 32768 / 8, 20.0f, 0.01f);
  EXPECT_NEAR(out[2] * 32768 / 8, 20.5f, 0.01f);
}

TEST_F(DirectSoundTest, RefusesWhatIsNotPlainPcm) {
  struct Case {
    const char* what;
    WAVEFORMATEX format;
    DWORD bytes;
  };
  auto with = [](WAVEFORMATEX f, auto change) {
    change(f);
    return f;
  };
  const WAVEFORMATEX good = Pcm(1, 8, 22050);
  const Case cases[] = {
      {"not PCM", with(good, [](auto& f) { f.wFormatTag = 3; }), 16},
      {"no channels", with(good, [](auto& f) { f.nChannels = 0; }), 16},
      {"three channels", Pcm(3, 8, 22050), 16},
      {"12 bits", with(good, [](auto& f) { f.wBitsPerSample = 12; }), 16},
      {"24 bits", Pcm(1, 24, 22050), 16},
      {"rate 0", Pcm(1, 8, 0), 16},
      {"rate above 192000", Pcm(1, 8, 192001), 16},
      {"wrong block alignment", with(Pcm(2, 16, 44100), [](auto& f) { f.nBlockAlign = 2; }), 16},
      {"less than one block", Pcm(2, 16, 44100), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WAVEFORMATEX f = c.format;
    DSBUFFERDESC desc;
    desc.dwSize = 20;
    desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY | DSBCAPS_STATIC;
    desc.dwBufferBytes = c.bytes;
    desc.lpwfxFormat = &f;
    LPDIRECTSOUNDBUFFER b = reinterpret_cast<LPDIRECTSOUNDBUFFER>(&f);
    EXPECT_NE(ds_->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
    EXPECT_EQ(b, nullptr);
  }
  // The edges that are fine.
  EXPECT_NE(Make(Pcm(2, 16, 192000), std::vector<uint8_t>(4)), nullptr);
  EXPECT_NE(Make(Pcm(1, 8, 1), std::vector<uint8_t>(1)), nullptr);
}

TEST_F(DirectSoundTest, PrimaryBufferStandsForTheOutput) {
  DSBUFFERDESC desc;
  desc.dwSize = 20;
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
  LPDIRECTSOUNDBUFFER primary = nullptr;
  ASSERT_EQ(ds_->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
  DWORD status = 0;
  EXPECT_EQ(primary->GetStatus(&status), DS_OK);
  EXPECT_NE(status & DSBSTATUS_PLAYING, 0u);
  void* p = nullptr;
  DWORD n = 0;
  EXPECT_NE(primary->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
  // The primary buffer keeps the device alive; the output closes only with the last of them.
  ds_->Release();
  EXPECT_TRUE(backend_->AudioIsOpen());
  ASSERT_EQ(DirectSoundCreate(nullptr, &ds_, nullptr), DS_OK);
  primary->Release();
}

TEST_F(DirectSoundTest, NeedsACooperativeLevelFirst) {
  LPDIRECTSOUND other = nullptr;
  ASSERT_EQ(DirectSoundCreate(nullptr, &other, nullptr), DS_OK);
  WAVEFORMATEX f = Pcm(1, 8, 22050);
  DSBUFFERDESC desc;
  desc.dwSize = 20;
  desc.dwBufferBytes = 16;
  desc.lpwfxFormat = &f;
  LPDIRECTSOUNDBUFFER b = nullptr;
  EXPECT_EQ(other->CreateSoundBuffer(&desc, &b, nullptr), DSERR_PRIOLEVELNEEDED);
  EXPECT_EQ(other->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DSERR_INVALIDPARAM);
  other->Release();
}

TEST_F(DirectSoundTest, PlaysAreLoggedWithTheirSoundBalanceAndClock) {
  const std::vector<uint8_t> bytes(96, 0x90);
  LPDIRECTSOUNDBUFFER b = Make(Pcm(1, 8, 22050), bytes);
  backend_->Advance(10);  // 480 frames mixed
  ASSERT_EQ(b->SetPan(-1200), DS_OK);
  ASSERT_EQ(b->SetCurrentPosition(4), DS_OK);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  ASSERT_EQ(b->SetPan(20000), DSERR_INVALIDPARAM);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  const std::vector<headless::EffectPlay> log = backend_->EffectPlays();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].sound, headless::SoundDataHash(bytes.data(), 96));
  EXPECT_EQ(log[0].pan, -1200);
  EXPECT_EQ(log[0].position, 4u);
  EXPECT_EQ(log[0].frequency, 22050u);
  EXPECT_EQ(log[0].audioFrame, 480u);
  EXPECT_EQ(log[0].time, backend_->Milliseconds());
  EXPECT_FALSE(log[0].looping);
  EXPECT_EQ(log[1].pan, -1200);  // the refused balance left the old one
  EXPECT_TRUE(log[1].looping);
}

// An effect started between two callbacks is in the very next one, from its first frame: the
// mixer adds no delay of its own to the output's period.
TEST_F(DirectSoundTest, PlayIsHeardAtTheNextFrameTheOutputMixes) {
  LPDIRECTSOUNDBUFFER b = MakeConstant(16384, 4800);
  backend_->RecordAudio(true);
  backend_->Advance(7);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  const uint64_t playedAt = backend_->EffectPlays().back().audioFrame;
  backend_->Advance(13);
  const std::vector<float>& heard = backend_->RecordedAudio();
  size_t first = 0;
  while (first < heard.size() && heard[first] == 0.0f) {
    ++first;
  }
  EXPECT_EQ(first / 2, playedAt);
  EXPECT_EQ(playedAt, 7u * 48);
}

// Two buffers of the same sound (the two puffins' jumps) share their converted samples but stay
// two voices: each plays, pans and stops on its own, and writing new samples into one leaves
// the other sounding as it did.
TEST_F(DirectSoundTest, BuffersOfTheSameSoundPlayApartAndAWriteReachesOnlyItsOwn) {
  LPDIRECTSOUNDBUFFER a = MakeConstant(16384, 4800);
  LPDIRECTSOUNDBUFFER b = MakeConstant(16384, 4800);
  ASSERT_EQ(a->SetPan(DSBPAN_LEFT), DS_OK);
  ASSERT_EQ(b->SetPan(DSBPAN_RIGHT), DS_OK);
  ASSERT_EQ(a->Play(0, 0, 0), DS_OK);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  std::vector<float> out = backend_->PullAudio(4);
  EXPECT_GT(out[0], 0.2f);  // a, on the left
  EXPECT_GT(out[1], 0.2f);  // b, on the right
  ASSERT_EQ(a->Stop(), DS_OK);
  out = backend_->PullAudio(4);
  EXPECT_LT(out[0], 0.01f);
  EXPECT_GT(out[1], 0.2f);

  void* p = nullptr;
  DWORD n = 0;
  ASSERT_EQ(a->Lock(0, 9600, &p, &n, nullptr, nullptr, 0), DS_OK);
  std::memset(p, 0, n);
  ASSERT_EQ(a->Unlock(p, n, nullptr, 0), DS_OK);
  ASSERT_EQ(a->Play(0, 0, 0), DS_OK);
  out = backend_->PullAudio(4);
  EXPECT_LT(out[0], 0.01f) << "a plays its new silence";
  EXPECT_GT(out[1], 0.2f) << "b still plays the old samples";
}

// Once nothing has sounded for a while the output pauses and its callback stops; the next play
// resumes it and is heard from the very next frame mixed, as if it had never rested.
TEST_F(DirectSoundTest, TheOutputRestsInSilenceAndAPlayIsHeardAtOnce) {
  LPDIRECTSOUNDBUFFER b = MakeConstant(16384, 480);  // 10 ms
  backend_->RecordAudio(true);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  backend_->Advance(kRestAfterMs - 20);
  EXPECT_FALSE(backend_->AudioPaused()) << "rested before the silence was long enough";
  backend_->Advance(40);
  ASSERT_TRUE(backend_->AudioPaused());
  const uint64_t callbacks = backend_->AudioCallbacks();
  backend_->Advance(2000);
  EXPECT_EQ(backend_->AudioCallbacks(), callbacks);

  const size_t playedAt = backend_->RecordedAudio().size();
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  EXPECT_FALSE(backend_->AudioPaused());
  backend_->Advance(5);
  const std::vector<float>& heard = backend_->RecordedAudio();
  ASSERT_GT(heard.size(), playedAt);
  EXPECT_NE(heard[playedAt], 0.0f);
  EXPECT_GT(backend_->AudioCallbacks(), callbacks);
}

// A looping effect sounds for ever, so the output never rests under it.
TEST_F(DirectSoundTest, ALoopingEffectKeepsTheOutputAwake) {
  LPDIRECTSOUNDBUFFER b = MakeConstant(16384, 480);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  backend_->Advance(3 * kRestAfterMs);
  EXPECT_FALSE(backend_->AudioPaused());
  ASSERT_EQ(b->Stop(), DS_OK);
  backend_->Advance(kRestAfterMs + 20);
  EXPECT_TRUE(backend_->AudioPaused());
}

}  // namespace

namespace {

// The game thread plays, pans, refills and releases buffers while the audio thread mixes: the
// mixer must never see a buffer being freed or samples being swapped (run under TSan/ASan).
TEST_F(DirectSoundTest, TheGameThreadAndTheMixerShareBuffersSafely) {
  std::atomic<bool> done{false};
  std::thread mixer([&] {
    while (!done) {
      backend_->PullAudio(256);
    }
  });
  const std::vector<uint8_t> bytes(512, 0xA0);
  int made = 0;
  for (int round = 0; round < 200; ++round) {
    LPDIRECTSOUNDBUFFER b = Make(Pcm(1, 8, 22050), bytes);
    if (b == nullptr) {
      break;
    }
    ++made;
    b->SetPan((round % 21 - 10) * 1000);
    b->SetFrequency(round % 2 == 0 ? 0 : 30000);
    b->Play(0, 0, round % 3 == 0 ? DSBPLAY_LOOPING : 0);
    b->SetCurrentPosition(static_cast<DWORD>(round % 512));
    DWORD status = 0;
    b->GetStatus(&status);
    if (round % 4 != 0) {
      buffers_.pop_back();  // released now, while it may be sounding
      b->Release();
    }
  }
  done = true;
  mixer.join();
  EXPECT_EQ(made, 200);
}

}  // namespace
