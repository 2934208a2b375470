// SPDX-License-Identifier: GPL-3.0-or-later
// The game's audio stream in the page: the game's mixer writes frames into a ring in its own
// memory, and this worklet takes them out, 128 at a time, as the audio device asks.
class PuffinRing extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const o = options.processorOptions;
    this.frames = o.frames;
    this.ring = new Float32Array(o.buffer, o.ring, o.frames * 2);
    this.positions = new Uint32Array(o.buffer, o.positions, 2);
    this.open = true;
    this.port.onmessage = (e) => {
      if (e.data === 'close') this.open = false;
    };
  }

  process(inputs, outputs) {
    const left = outputs[0][0];
    const right = outputs[0][1] || left;
    const written = Atomics.load(this.positions, 0);
    const read = Atomics.load(this.positions, 1);
    const count = Math.min(left.length, (written - read) >>> 0);
    for (let i = 0; i < count; ++i) {
      const at = ((read + i) % this.frames) * 2;
      left[i] = this.ring[at];
      right[i] = this.ring[at + 1];
    }
    left.fill(0, count);
    if (right !== left) right.fill(0, count);
    Atomics.store(this.positions, 1, (read + count) >>> 0);
    return this.open;
  }
}
registerProcessor('puffin-ring', PuffinRing);
