#include "platform/sound/audio_output.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace platform {
namespace {

// 256 frames at 48 kHz is a 5.3 ms callback: an effect started just after a callback began is
// heard within one period plus the device's own queue, well inside 25 ms.
constexpr int32_t kWantedRate = 48000;
constexpr int32_t kWantedChannels = 2;
constexpr int32_t kWantedFrames = 256;

constexpr int32_t kMaxSources = 32;

// One registered source. `id` is written last when a source is added and first when it is
// removed; `busy` is raised by the mixer before it looks at `id`, so a remover that has cleared
// `id` and then sees `busy` low knows the mixer will not call the source again.
struct Slot {
  std::atomic<AudioRender> render{nullptr};
  std::atomic<void*> user{nullptr};
  std::atomic<int32_t> id{0};
  std::atomic<bool> busy{false};
};

struct Output {
  std::mutex mutex;  // the game side only: opening, closing, adding, removing
  int32_t users = 0;
  int32_t nextId = 1;
  AudioFormat format;
  std::atomic<int32_t> channels{kWantedChannels};
  std::atomic<int32_t> rate{kWantedRate};
  Slot slots[kMaxSources];

  // Resting. `wakes` counts the game side's wake calls; the mixer pauses only when none came
  // since it looked at its sources, and only while it holds `restMutex`, which a waker takes
  // to resume: so a wake is either seen by the mixer or resumes the paused output. The mixer
  // only try-locks it, so it never waits for the game.
  std::atomic<uint32_t> wakes{0};
  std::mutex restMutex;
  bool resting = false;      // under restMutex
  int64_t silentFrames = 0;  // the mixer's own
};

Output& TheOutput() {
  static Output output;
  return output;
}

thread_local bool tMixing = false;

// The mixer's side of resting: pauses unless a wake came since `wakesSeen`.
void Rest(Output& output, uint32_t wakesSeen) {
  std::unique_lock<std::mutex> lock(output.restMutex, std::try_to_lock);
  if (!lock.owns_lock() || output.resting || output.wakes.load() != wakesSeen) {
    return;
  }
  output.resting = true;
  output.silentFrames = 0;
  if (HasBackend()) {
    CurrentBackend().PauseAudio(true);
  }
}

void Mix(void* user, float* out, int32_t frames) {
  Output& output = *static_cast<Output*>(user);
  if (frames <= 0) {
    return;
  }
  const int32_t samples = frames * output.channels.load(std::memory_order_relaxed);
  std::fill(out, out + samples, 0.0f);
  const uint32_t wakes = output.wakes.load();
  bool sounding = false;
  tMixing = true;
  for (Slot& slot : output.slots) {
    slot.busy.store(true);
    if (slot.id.load() != 0) {
      const AudioRender render = slot.render.load(std::memory_order_relaxed);
      void* const renderUser = slot.user.load(std::memory_order_relaxed);
      sounding = render(renderUser, out, frames) || sounding;
    }
    slot.busy.store(false, std::memory_order_release);
  }
  tMixing = false;
  output.silentFrames = sounding ? 0 : output.silentFrames + frames;
  if (output.silentFrames >=
      int64_t{output.rate.load(std::memory_order_relaxed)} * kRestAfterMs / 1000) {
    Rest(output, wakes);
  }
  // Ten effects at full level can add up past full scale; clip rather than wrap in the device.
  for (int32_t i = 0; i < samples; ++i) {
    out[i] = std::clamp(out[i] * kMixGain, -1.0f, 1.0f);
  }
}

}  // namespace

bool AcquireAudioOutput(AudioFormat* got) {
  Output& output = TheOutput();
  const std::lock_guard<std::mutex> lock(output.mutex);
  if (output.users == 0) {
    if (!HasBackend()) {
      return false;
    }
    AudioFormat wanted;
    wanted.rate = kWantedRate;
    wanted.channels = kWantedChannels;
    wanted.frames = kWantedFrames;
    output.channels.store(wanted.channels);
    AudioFormat opened = wanted;
    if (!CurrentBackend().OpenAudio(wanted, &Mix, &output, &opened)) {
      return false;
    }
    if (opened.rate <= 0 || opened.channels != wanted.channels || opened.frames <= 0) {
      // The mixer and every source work in interleaved stereo.
      CurrentBackend().CloseAudio();
      return false;
    }
    output.format = opened;
    output.rate.store(opened.rate);
    output.silentFrames = 0;
    const std::lock_guard<std::mutex> rest(output.restMutex);
    output.resting = false;
  }
  ++output.users;
  if (got != nullptr) {
    *got = output.format;
  }
  return true;
}

void ReleaseAudioOutput() {
  Output& output = TheOutput();
  const std::lock_guard<std::mutex> lock(output.mutex);
  if (output.users == 0) {
    return;
  }
  if (--output.users == 0 && HasBackend()) {
    CurrentBackend().CloseAudio();
  }
}

int32_t AddAudioSource(AudioRender render, void* user) {
  if (render == nullptr) {
    return 0;
  }
  Output& output = TheOutput();
  const std::lock_guard<std::mutex> lock(output.mutex);
  for (Slot& slot : output.slots) {
    if (slot.id.load() != 0) {
      continue;
    }
    int32_t id = output.nextId++;
    if (output.nextId <= 0) {
      output.nextId = 1;
    }
    slot.render.store(render, std::memory_order_relaxed);
    slot.user.store(user, std::memory_order_relaxed);
    slot.id.store(id);
    WakeAudioOutput();
    return id;
  }
  return 0;
}

void RemoveAudioSource(int32_t id) {
  if (id == 0) {
    return;
  }
  Output& output = TheOutput();
  const std::lock_guard<std::mutex> lock(output.mutex);
  for (Slot& slot : output.slots) {
    if (slot.id.load() != id) {
      continue;
    }
    slot.id.store(0);
    // A source removing itself from inside its own render must not wait for itself.
    if (!tMixing) {
      while (slot.busy.load()) {
        std::this_thread::yield();
      }
    }
    slot.render.store(nullptr, std::memory_order_relaxed);
    slot.user.store(nullptr, std::memory_order_relaxed);
    return;
  }
}

void WakeAudioOutput() {
  Output& output = TheOutput();
  output.wakes.fetch_add(1);
  const std::lock_guard<std::mutex> lock(output.restMutex);
  if (output.resting) {
    output.resting = false;
    if (HasBackend()) {
      CurrentBackend().PauseAudio(false);
    }
  }
}

bool AudioOutputResting() {
  Output& output = TheOutput();
  const std::lock_guard<std::mutex> lock(output.restMutex);
  return output.resting;
}

}  // namespace platform
