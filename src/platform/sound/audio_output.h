#pragma once
// The one audio output of the program, shared by the sound effects and the MIDI synthesizer.
// It opens the backend's output on first use and mixes every source into it on the audio
// thread (the SDL backend) or on the thread that advances the virtual clock (headless).
#include <cstdint>

#include "platform/backend.h"

namespace platform {

// The sum of all sources is heard at this share before the clamp. The ball smash peaks just
// under full scale on its own and the tune's loudest chords near -5 dBFS, so together they can
// reach +4 dB; lowered by 4.4 dB, no effect started anywhere over the tune reaches full scale,
// with either soundfont, and the tune keeps its place under the effects.
inline constexpr float kMixGain = 0.6f;

// Adds `frames` frames of interleaved float samples (format->channels wide) into `out`; never
// blocks, never allocates. Returns whether the source is still sounding, or may sound without
// being woken (a tune playing on, a tail dying away); false lets the output rest.
using AudioRender = bool (*)(void* user, float* out, int32_t frames);

// Opens the output when it is not open yet; `got` receives the format really used. Every
// successful call is paired with one ReleaseAudioOutput.
bool AcquireAudioOutput(AudioFormat* got);
void ReleaseAudioOutput();

// A source is called from the mixing thread between AddAudioSource and RemoveAudioSource;
// RemoveAudioSource returns only once the source is no longer being called. Returns 0 on
// failure, otherwise an id.
int32_t AddAudioSource(AudioRender render, void* user);
void RemoveAudioSource(int32_t id);

// Once no source has sounded for kRestAfterMs, the output pauses and costs nothing; anything
// about to sound calls WakeAudioOutput first (an effect's play, a tune's buffer or restart),
// and the output's next period carries it, as if it had never rested.
inline constexpr int32_t kRestAfterMs = 250;
void WakeAudioOutput();
// Whether the output is resting now (for tests).
bool AudioOutputResting();

}  // namespace platform
