// SPDX-License-Identifier: GPL-3.0-or-later
// The game's sound effects: the device, WAVE parsing and its refusals, and how an effect
// behaves when it is played, restarted, stopped and panned.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audio/SoundDevice.h"
#include "audio/WaveSound.h"
#include "platform/backends/headless/headless.h"
#include "platform/sound/audio_output.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds WAVE images byte by byte, checks how they are parsed, then plays them through the sound
// device of the headless backend. Effects are judged by the mixed samples pulled from the backend,
// by its record of plays, and by what the effect says about itself. The audio position moves only
// when samples are pulled, so positions and sample values are exact. A device has to be open
// before an effect can load, and the fixture drops the effects before the device.
void Put16(Bytes* b, uint32_t v) {
  b->push_back(static_cast<uint8_t>(v));
  b->push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes* b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

struct Chunk {
  const char* id;
  Bytes body;
  // 64 bits wide, so that sizes such as 0xFFFFFFF8 stay positive and are not taken for the -1 that
  // means the true size.
  int64_t declaredSize = -1;  // another size in the header than the body's
};

// A RIFF WAVE image of the chunks; riffSize -1 means the true one.
Bytes Wave(const std::vector<Chunk>& chunks, int64_t riffSize = -1) {
  Bytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  for (const Chunk& c : chunks) {
    b.insert(b.end(), c.id, c.id + 4);
    Put32(&b, static_cast<uint32_t>(c.declaredSize >= 0 ? c.declaredSize : c.body.size()));
    b.insert(b.end(), c.body.begin(), c.body.end());
    // A chunk of odd length is followed by one pad byte that its declared size does not count, so
    // the next chunk starts at an even offset.
    if (c.body.size() % 2 != 0) {
      b.push_back(0);
    }
  }
  // The RIFF size leaves out the 8 bytes of the id and the size itself. It can be filled in only
  // now that all chunks are in place.
  const uint32_t size = static_cast<uint32_t>(riffSize >= 0 ? riffSize : b.size() - 8);
  std::memcpy(&b[4], &size, 4);
  return b;
}

// A "fmt " body, cut to `size` bytes.
Bytes Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t align, uint16_t bits,
          size_t size = 16) {
  Bytes b;
  Put16(&b, tag);
  Put16(&b, channels);
  Put32(&b, rate);
  // Bytes per second, which follows from the rate and the block size.
  Put32(&b, rate * align);
  Put16(&b, align);
  Put16(&b, bits);
  // 14 bytes cut off exactly the bits per sample, the last field; a size above 16 would add zeros.
  b.resize(size, 0);
  return b;
}

Bytes Mono8(uint32_t rate = 22050) {
  return Fmt(1, 1, rate, 1, 8);
}

platform::HWND AnyWindow() {
  // A handle that is merely not null. Open needs one: with a null window it fails, as the device
  // test shows.
  return reinterpret_cast<platform::HWND>(uintptr_t{1});
}

// ---- ParseWave ---------------------------------------------------------------------------------

TEST(ParseWave, FindsTheChunksWhereverTheyAre) {
  // An odd length, so the image has a pad byte after the data, which must not show up in dataSize.
  const Bytes data = {1, 2, 3};
  struct Case {
    const char* what;
    Bytes image;
    size_t wantFormatSize;
  };
  // The first "fmt " counts even if another follows, while an empty "data" gives way to a later
  // one. A RIFF size beyond the image is held to the bytes that are really there.
  const Case cases[] = {
      {"fmt then data", Wave({{"fmt ", Mono8()}, {"data", data}}), 16},
      {"data before fmt", Wave({{"data", data}, {"fmt ", Mono8()}}), 16},
      {"other chunks skipped, odd one padded",
       Wave({{"LIST", Bytes(5, 'x')}, {"fmt ", Mono8()}, {"fact", Bytes(4)}, {"data", data}}), 16},
      {"14-byte fmt", Wave({{"fmt ", Fmt(1, 1, 22050, 1, 8, 14)}, {"data", data}}), 14},
      {"second fmt ignored, even a short one",
       Wave({{"fmt ", Mono8()}, {"fmt ", Bytes(2)}, {"data", data}}), 16},
      {"empty data replaced by a later one",
       Wave({{"data", {}}, {"LIST", Bytes(2)}, {"data", data}, {"fmt ", Mono8()}}), 16},
      {"RIFF size past the real end: the real end counts",
       Wave({{"fmt ", Mono8()}, {"data", data}}, 0xFFFFFFFF), 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pv::SoundBuffer buffer;
    pv::WaveChunks chunks;
    ASSERT_TRUE(buffer.ParseWave(c.image.data(), c.image.size(), &chunks));
    EXPECT_EQ(chunks.formatSize, c.wantFormatSize);
    EXPECT_EQ(chunks.format[0], 1);  // PCM tag
    ASSERT_EQ(chunks.dataSize, 3u);
    EXPECT_EQ(Bytes(chunks.data, chunks.data + 3), data);
  }
}

TEST(ParseWave, RefusesBrokenImages) {
  const Bytes data = {1, 2, 3};
  const Bytes good = Wave({{"fmt ", Mono8()}, {"data", data}});
  Bytes notRiff = good;
  notRiff[0] = 'X';
  Bytes notWave = good;
  notWave[8] = 'A';
  struct Case {
    const char* what;
    Bytes image;
  };
  // The good image has 48 bytes, with the "data" header at 36 and its body at 44. A declared size
  // of 5 ends at 49, one past the end; 44 + 0xFFFFFFF8 would wrap to 36 in 32 bits. Cutting 9
  // bytes ends the image at 39, inside the header, and a RIFF size of 28 ends the form at 36, just
  // before it.
  const Case cases[] = {
      {"empty", {}},
      {"only the RIFF header", Bytes(good.begin(), good.begin() + 11)},
      {"not RIFF", notRiff},
      {"not WAVE", notWave},
      {"no data", Wave({{"fmt ", Mono8()}})},
      {"no fmt", Wave({{"data", data}})},
      {"short fmt first", Wave({{"fmt ", Bytes(13)}, {"fmt ", Mono8()}, {"data", data}})},
      {"data body past the end", Wave({{"fmt ", Mono8()}, {"data", data, 5}})},
      {"chunk size near 2^32", Wave({{"fmt ", Mono8()}, {"data", data, 0xFFFFFFF8}})},
      {"cut inside a chunk header", Bytes(good.begin(), good.end() - 9)},
      {"data outside the declared RIFF end", Wave({{"fmt ", Mono8()}, {"data", data}}, 4 + 24)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pv::SoundBuffer buffer;
    pv::WaveChunks chunks;
    // A value that parsing must overwrite: a refusal has to clear the result, not just leave it
    // alone.
    chunks.dataSize = 77;
    EXPECT_FALSE(buffer.ParseWave(c.image.data(), c.image.size(), &chunks));
    EXPECT_EQ(chunks.data, nullptr);
    EXPECT_EQ(chunks.dataSize, 0u);
  }
}

// ---- The device and the effects
// ------------------------------------------------------------------

class EffectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = &platform::headless::Install();
    device_ = std::make_unique<pv::SoundDevice>();
    ASSERT_TRUE(device_->Open(AnyWindow(), platform::DSSCL_NORMAL));
    // The record of plays starts empty, so tests can count their own.
    backend_->ClearEffectPlays();
  }
  void TearDown() override {
    // Effects hold buffers made by the device, so they go while it still exists.
    effects_.clear();
    device_.reset();
    for (const std::string& path : files_) {
      std::remove(path.c_str());
    }
  }

  std::string WriteFile(const Bytes& bytes) {
    // CTest runs the tests of this file side by side: each process writes its own files.
    std::string path = ::testing::TempDir() + "pv_wave_" + std::to_string(getpid()) + "_" +
                       std::to_string(files_.size()) + ".wav";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    // Besides naming the file for removal, this makes the next file's number differ.
    files_.push_back(path);
    return path;
  }

  pv::WaveSound* Effect() {
    // The vector holds pointers, so the effect returned stays where it is when later ones are
    // added.
    effects_.push_back(std::make_unique<pv::WaveSound>());
    return effects_.back().get();
  }

  // An effect of `frames` 8-bit mono frames at the output rate: frame i has value 129 + i % 100.
  pv::WaveSound* LoadedRamp(int frames) {
    Bytes data(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
      // Unsigned 8-bit samples have their silence at 128. Starting at 129 makes even frame 0
      // audible, and the largest value, 228, still fits the byte.
      data[static_cast<size_t>(i)] = static_cast<uint8_t>(129 + i % 100);
    }
    pv::WaveSound* e = Effect();
    // Stored at the output rate, so each frame comes out as one unchanged output frame.
    EXPECT_TRUE(e->LoadByName(WriteFile(Wave({{"fmt ", Mono8(48000)}, {"data", data}})).c_str()));
    return e;
  }
  // Turns a sample back into its frame number modulo 100: frame 49 is stored as 178, heard as 50 /
  // 128, and gives 50 - 1 = 49.
  static int RampValue(float sample) { return static_cast<int>(std::lround(sample * 128)) - 1; }

  // What the effects added up to, as the mixer had them before lowering the whole mix.
  std::vector<float> Pull(int32_t frames) {
    std::vector<float> out = backend_->PullAudio(frames);
    for (float& s : out) {
      // Undoes the mixer's overall gain so that samples can be compared with the stored values.
      s /= platform::kMixGain;
    }
    return out;
  }

  platform::headless::HeadlessBackend* backend_ = nullptr;
  std::unique_ptr<pv::SoundDevice> device_;
  std::vector<std::unique_ptr<pv::WaveSound>> effects_;
  std::vector<std::string> files_;
};

TEST_F(EffectTest, TheDeviceIsOpenedOnceAndClosedOnce) {
  EXPECT_TRUE(device_->IsCreated());
  EXPECT_NE(device_->Interface(), nullptr);
  pv::SoundDevice second;
  // The fixture's device is still open, and that alone makes the second Open fail.
  EXPECT_FALSE(second.Open(AnyWindow(), platform::DSSCL_NORMAL));  // one device per process
  EXPECT_TRUE(device_->Close());
  EXPECT_FALSE(device_->Close());
  EXPECT_FALSE(device_->IsCreated());
  EXPECT_FALSE(backend_->AudioIsOpen());
  // A window the level cannot be set for leaves no device behind.
  EXPECT_FALSE(device_->Open(nullptr, platform::DSSCL_NORMAL));
  EXPECT_FALSE(device_->IsCreated());
  EXPECT_FALSE(backend_->AudioIsOpen());
}

TEST_F(EffectTest, TheGamesEffectsLoadFromTheResources) {
  for (int32_t id = pv::WAVE_WINNER; id <= pv::WAVE_BALL_GROUND; ++id) {
    SCOPED_TRACE(id);
    pv::WaveSound* e = Effect();
    ASSERT_TRUE(e->LoadFromResourceId(id));
    EXPECT_EQ(e->LoadedFrequency(), 22050);
    EXPECT_TRUE(e->Play(0));
  }
  EXPECT_FALSE(Effect()->LoadFromResourceId(139));
  // One play for each id of the loop; the effect that failed to load added none.
  EXPECT_EQ(backend_->EffectPlays().size(), 7u);
}

TEST_F(EffectTest, PlayingAgainRestartsInsteadOfSoundingTwice) {
  pv::WaveSound* e = LoadedRamp(4800);
  ASSERT_TRUE(e->Play(0));
  EXPECT_TRUE(e->IsPlaying());
  std::vector<float> out = Pull(50);
  // Left and right alternate in the output, so frame 49 has its left sample at 2 * 49.
  EXPECT_EQ(RampValue(out[2 * 49]), 49);
  ASSERT_TRUE(e->Play(0));
  out = Pull(3);
  // If the first copy went on, its frame 50 would be added to frame 0: 51 / 128 + 1 / 128 would
  // read as 51 instead of 0.
  EXPECT_EQ(RampValue(out[0]), 0);  // one copy, from the start, at its own level
  EXPECT_EQ(RampValue(out[4]), 2);
  EXPECT_EQ(e->GetPlayPosition(), 3u);
}

TEST_F(EffectTest, StopSilencesAndStoppingASilentEffectChangesNothing) {
  pv::WaveSound* e = LoadedRamp(4800);
  // Stopping succeeds as long as the effect holds a buffer, playing or not; without a buffer it
  // answers false, as ExpectInert checks.
  EXPECT_TRUE(e->Stop());
  EXPECT_FALSE(e->IsPlaying());
  ASSERT_TRUE(e->Play(0));
  backend_->PullAudio(10);
  EXPECT_TRUE(e->Stop());
  EXPECT_FALSE(e->IsPlaying());
  for (float s : backend_->PullAudio(10)) {
    ASSERT_EQ(s, 0.0f);
  }
  // A one-shot also ends by itself.
  ASSERT_TRUE(e->Play(4790));
  // The play began at 4790 of 4800 frames, so 10 were left and 20 run past the end.
  backend_->PullAudio(20);
  EXPECT_FALSE(e->IsPlaying());
}

TEST_F(EffectTest, ABalanceOutsideTheRangeKeepsTheOldOne) {
  pv::WaveSound* e = LoadedRamp(4800);
  struct Case {
    const char* what;
    platform::LONG pan;
    bool accepted;
    platform::LONG wantPan;
  };
  // The order matters, since a refused balance must leave the one accepted before it in force:
  // 21500 still plays with -10000.
  const Case cases[] = {
      {"centre at first, out on the right", 10100, false, 0},
      {"out on the left", -10001, false, 0},
      {"inside", 4000, true, 4000},
      {"the very edge", -10000, true, -10000},
      {"out again", 21500, false, -10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(e->SetPan(c.pan), c.accepted);
    ASSERT_TRUE(e->Play(0));
    EXPECT_EQ(backend_->EffectPlays().back().pan, c.wantPan);
  }
  // Heard: -10000 leaves the right side 100 dB down.
  const std::vector<float> out = Pull(2);
  // The last Play started at frame 0, so out[2] and out[3] are the two sides of frame 1, stored as
  // 130, or 2 / 128. Balance counts in hundredths of a decibel: 100 dB down is a factor of 1e-5.
  EXPECT_FLOAT_EQ(out[2], 2.0f / 128);
  EXPECT_NEAR(out[3], 2.0f / 128 * 1e-5f, 1e-9f);
}

TEST_F(EffectTest, ControlsPassToTheDevice) {
  pv::WaveSound* e = LoadedRamp(4800);
  EXPECT_EQ(e->LoadedFrequency(), 48000);
  EXPECT_TRUE(e->SetFrequency(24000));
  EXPECT_EQ(e->GetFrequency(), 24000u);
  // Below the lowest frequency DirectSound takes, which is 100.
  EXPECT_FALSE(e->SetFrequency(50));
  EXPECT_TRUE(e->RestoreFrequency());
  EXPECT_EQ(e->GetFrequency(), 48000u);
  EXPECT_TRUE(e->SetVolume(-600));
  EXPECT_EQ(e->GetVolume(), -600);
  // Volume only lowers the sound, with 0 as full level, so a positive value is refused and the old
  // one stays.
  EXPECT_FALSE(e->SetVolume(100));
  EXPECT_EQ(e->GetVolume(), -600);
  ASSERT_TRUE(e->PlayLooping(4700));
  // 4700 + 150 = 4850, which is 50 frames into the second round. This relies on the frequency
  // having been restored: at 24000 only 75 frames would have passed.
  backend_->PullAudio(150);  // past the end and round again
  EXPECT_TRUE(e->IsPlaying());
  EXPECT_EQ(e->GetPlayPosition(), 50u);
  EXPECT_TRUE(backend_->EffectPlays().back().looping);
}

// Every operation on an effect that holds no buffer answers false or 0 and plays nothing.
// The loaded frequency is only ever what the last good load stored.
void ExpectInert(pv::SoundBuffer* e, int32_t loadedFrequency = 0) {
  EXPECT_FALSE(e->Play(0));
  EXPECT_FALSE(e->PlayLooping(0));
  EXPECT_FALSE(e->Stop());
  EXPECT_FALSE(e->IsPlaying());
  EXPECT_FALSE(e->SetFrequency(22050));
  EXPECT_EQ(e->GetFrequency(), 0u);
  // Unlike GetFrequency, which needs a buffer, this value outlives it, so the caller says which
  // one to expect.
  EXPECT_EQ(e->LoadedFrequency(), loadedFrequency);
  EXPECT_FALSE(e->RestoreFrequency());
  EXPECT_FALSE(e->SetVolume(0));
  EXPECT_EQ(e->GetVolume(), 0);
  EXPECT_EQ(e->GetPlayPosition(), 0u);
  EXPECT_FALSE(e->SetPan(0));
  EXPECT_FALSE(e->ReleaseBuffer());
}

TEST_F(EffectTest, WhatTheDeviceCannotPlayIsRefusedAndStaysSilent) {
  const Bytes data(64, 0xC0);
  struct Case {
    const char* what;
    Bytes image;
  };
  // In the alignment case two channels of 16 bits need 4 bytes a block, but 2 are declared; the
  // next case has the right 4 and only 3 bytes of data.
  const Case cases[] = {
      {"not PCM", Wave({{"fmt ", Fmt(3, 1, 22050, 4, 32)}, {"data", data}})},
      {"three channels", Wave({{"fmt ", Fmt(1, 3, 22050, 3, 8)}, {"data", data}})},
      {"12 bits", Wave({{"fmt ", Fmt(1, 1, 22050, 2, 12)}, {"data", data}})},
      {"rate 0", Wave({{"fmt ", Fmt(1, 1, 0, 1, 8)}, {"data", data}})},
      {"rate above 192000", Wave({{"fmt ", Fmt(1, 1, 192001, 1, 8)}, {"data", data}})},
      {"block alignment", Wave({{"fmt ", Fmt(1, 2, 22050, 2, 16)}, {"data", data}})},
      {"data shorter than a block", Wave({{"fmt ", Fmt(1, 2, 22050, 4, 16)}, {"data", Bytes(3)}})},
      {"no data at all", Wave({{"fmt ", Mono8()}, {"data", {}}})},
      {"short fmt", Wave({{"fmt ", Bytes(13)}, {"fmt ", Mono8()}, {"data", data}})},
      {"not a WAVE", Bytes(100, 'R')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pv::WaveSound* e = Effect();
    EXPECT_FALSE(e->LoadByName(WriteFile(c.image).c_str()));
    ExpectInert(e);
  }
  // ExpectInert tried to play each of them, and none reached the device.
  EXPECT_TRUE(backend_->EffectPlays().empty());
}

TEST_F(EffectTest, AFourteenByteFormatIsEightBit) {
  pv::WaveSound* e = Effect();
  ASSERT_TRUE(e->LoadByName(
      WriteFile(Wave({{"fmt ", Fmt(1, 1, 48000, 1, 16, 14)}, {"data", Bytes(8, 0xC0)}})).c_str()));
  ASSERT_TRUE(e->Play(0));
  // The cut drops the field that said 16 bits, and the samples are read as 8-bit: 0xC0 is 192, and
  // (192 - 128) / 128 = 0.5. Read as 16-bit, the samples would be negative.
  EXPECT_FLOAT_EQ(Pull(1)[0], 0.5f);
}

TEST_F(EffectTest, ByNameReadsAFileOrANamedResourceAndNothingElse) {
  pv::WaveSound* e = Effect();
  EXPECT_FALSE(e->LoadByName(::testing::TempDir().c_str()));  // a directory is no file
  EXPECT_FALSE(e->LoadByName("no such sound"));
  // The device never reports an end, so reading it to the end would hang the test.
  EXPECT_FALSE(e->LoadByName("/dev/zero"));
  ExpectInert(e);
  const Bytes image = Wave({{"fmt ", Mono8()}, {"data", Bytes(10, 0x90)}});
  ASSERT_TRUE(e->LoadByName(WriteFile(image).c_str()));
  EXPECT_EQ(e->LoadedFrequency(), 22050);
  ASSERT_TRUE(e->Play(0));
  // The samples start at 12 + 8 + 16 + 8 = 44: the RIFF header, the "fmt " header and body, and
  // the "data" header. The equal hash shows that the device got exactly these 10 bytes.
  EXPECT_EQ(backend_->EffectPlays().back().sound,
            platform::headless::SoundDataHash(image.data() + 44, 10));
  // A failed reload leaves the effect empty.
  EXPECT_FALSE(e->LoadByName("no such sound"));
  // The buffer is gone, but the frequency of the last good load is still reported.
  ExpectInert(e, 22050);
}

// Our own buffers are never lost; a device that can lose them answers Play like this.
class LostBuffer : public platform::IDirectSoundBuffer {
 public:
  int restores = 0;
  int releases = 0;
  platform::ULONG AddRef() override { return 1; }
  // Only counts: the object lives on the test's stack and must not delete itself.
  platform::ULONG Release() override { return ++releases, 0; }
  platform::HRESULT GetCurrentPosition(platform::DWORD*, platform::DWORD*) override {
    return platform::DS_OK;
  }
  platform::HRESULT GetFrequency(platform::DWORD*) override { return platform::DS_OK; }
  platform::HRESULT GetPan(platform::LONG*) override { return platform::DS_OK; }
  platform::HRESULT GetVolume(platform::LONG*) override { return platform::DS_OK; }
  platform::HRESULT GetStatus(platform::DWORD* status) override {
    *status = platform::DSBSTATUS_BUFFERLOST;
    return platform::DS_OK;
  }
  platform::HRESULT Lock(platform::DWORD, platform::DWORD, platform::LPVOID*, platform::DWORD*,
                         platform::LPVOID*, platform::DWORD*, platform::DWORD) override {
    return platform::DSERR_BUFFERLOST;
  }
  platform::HRESULT Play(platform::DWORD, platform::DWORD, platform::DWORD) override {
    return platform::DSERR_BUFFERLOST;
  }
  platform::HRESULT SetCurrentPosition(platform::DWORD) override { return platform::DS_OK; }
  platform::HRESULT SetFrequency(platform::DWORD) override { return platform::DS_OK; }
  platform::HRESULT SetPan(platform::LONG) override { return platform::DS_OK; }
  platform::HRESULT SetVolume(platform::LONG) override { return platform::DS_OK; }
  platform::HRESULT Stop() override { return platform::DS_OK; }
  platform::HRESULT Unlock(platform::LPVOID, platform::DWORD, platform::LPVOID,
                           platform::DWORD) override {
    return platform::DS_OK;
  }
  // Reports success, so a Play that still answers false does so by its own rule and not because
  // restoring failed.
  platform::HRESULT Restore() override { return ++restores, platform::DS_OK; }
};

TEST_F(EffectTest, APlayThatMeetsALostBufferRestoresItAndSaysSo) {
  struct Adopting : pv::WaveSound {
    // Puts the test's buffer in place of a loaded one; deriving from the class gives access to the
    // member.
    void Adopt(platform::LPDIRECTSOUNDBUFFER b) { buffer_ = b; }
  };
  // Declared before the effect, so it is destroyed after it and the effect never holds a dead
  // buffer.
  LostBuffer lost;
  Adopting e;
  e.Adopt(&lost);
  // The lost buffer is restored, but this play is given up and answers false; each of the two
  // calls restores once.
  EXPECT_FALSE(e.Play(0));
  EXPECT_FALSE(e.PlayLooping(0));
  EXPECT_EQ(lost.restores, 2);
  // Released by hand, so the count can be checked before the effect is destroyed.
  EXPECT_TRUE(e.ReleaseBuffer());
  EXPECT_EQ(lost.releases, 1);
}

TEST(EffectWithoutDevice, EverythingFailsQuietly) {
  // No sound output at all: the device is never created and every effect is inert.
  class NoSound : public platform::headless::HeadlessBackend {
   public:
    bool OpenAudio(const platform::AudioFormat&, platform::AudioCallback, void*,
                   platform::AudioFormat*) override {
      return false;
    }
  };
  // Takes the place of the usual backend. The fixture cannot be used here, because its SetUp
  // demands a device that opens.
  platform::InstallBackend(std::make_unique<NoSound>());
  pv::SoundDevice device;
  EXPECT_FALSE(device.Open(AnyWindow(), platform::DSSCL_NORMAL));
  EXPECT_FALSE(device.IsCreated());
  EXPECT_EQ(device.Interface(), nullptr);
  pv::WaveSound e;
  EXPECT_FALSE(e.LoadFromResourceId(pv::WAVE_JUMP));
  EXPECT_FALSE(e.LoadByName("anything"));
  EXPECT_EQ(e.Device(), nullptr);
  ExpectInert(&e);
  // Open failed, so there is nothing to close.
  EXPECT_FALSE(device.Close());
}

}  // namespace
