// SPDX-License-Identifier: GPL-3.0-or-later
// The page's side of the browser backend: the audio context with the game's effects ring and
// the tune's synthesizer, started at the first click or key as browsers ask. The game's
// workers load this script too; only the page's own thread does anything here.
if (typeof window !== 'undefined' && typeof document !== 'undefined') {
  // Options as on a command line (?arg=--lang&arg=en); ?record records the game into a replay
  // the page offers to download when the game ends, and ?replay plays the one last uploaded.
  const params = new URLSearchParams(location.search);
  const args = params.getAll('arg');
  const recordPath = '/replays/recorded.pvr';
  const uploadPath = '/replays/uploaded.pvr';
  const uploaded = params.has('replay') ? sessionStorage.getItem('puffin-volley-replay') : null;
  if (params.has('record')) args.push('--record', recordPath);
  if (uploaded) args.push('--replay', uploadPath);
  Module.arguments = args;

  // The settings and keys live in the browser's storage: the game writes its settings file
  // where the desktop does, under $XDG_CONFIG_HOME/puffin-volley (main.cpp sets it to /config),
  // and that folder is kept in IndexedDB, read before the game starts and written back after
  // changes.
  const configHome = '/config';
  const settingsDir = configHome + '/puffin-volley';
  const saveSettings = () => FS.syncfs(false, () => {});
  Module.preRun = Module.preRun || [];
  Module.preRun.push(() => {
    FS.mkdir('/replays');
    if (uploaded) {
      FS.writeFile(uploadPath, Uint8Array.from(atob(uploaded), (c) => c.charCodeAt(0)));
    }
    FS.mkdir(configHome);
    FS.mkdir(settingsDir);
    FS.mount(IDBFS, {}, settingsDir);
    addRunDependency('puffin-volley-settings');
    FS.syncfs(true, () => removeRunDependency('puffin-volley-settings'));
    setInterval(saveSettings, 2000);
    window.addEventListener('pagehide', saveSettings);
  });

  Module.onExit = (status) => {
    saveSettings();
    const line = document.getElementById('status');
    if (params.has('record') && FS.analyzePath(recordPath).exists) {
      const bytes = FS.readFile(recordPath);
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
      link.download = 'puffin-volley.pvr';
      link.id = 'download';
      link.textContent = `Download the replay (${bytes.length} bytes)`;
      line.replaceChildren('The game has ended. ', link);
    } else if (line) {
      line.textContent = status === 0 ? 'The game has ended.' : 'The game could not start.';
    }
  };

  const audio = {
    context: null,
    ring: null,      // the worklet reading the game's ring
    synth: null,     // the tune's synthesizer
    synthNode: null,
    levels: {},      // an analyser for the effects and one for the tune, for the tests
    pending: [],     // MIDI messages sent before the synthesizer was ready
    ready: false,
  };
  Module.pvAudio = audio;

  const analyser = (name, node) => {
    const a = audio.context.createAnalyser();
    a.fftSize = 2048;
    node.connect(a);
    audio.levels[name] = a;
  };

  // The loudest sample either analyser has seen in its last window.
  Module.pvPeak = (name) => {
    const a = audio.levels[name];
    if (!a) return 0;
    const samples = new Float32Array(a.fftSize);
    a.getFloatTimeDomainData(samples);
    return samples.reduce((peak, v) => Math.max(peak, Math.abs(v)), 0);
  };

  const startTune = async () => {
    const context = audio.context;
    try {
      await context.audioWorklet.addModule('libfluidsynth-2.4.6-with-libsndfile.js');
      await context.audioWorklet.addModule('js-synthesizer.worklet.min.js');
      const synth = new JSSynth.AudioWorkletNodeSynthesizer();
      synth.init(context.sampleRate);
      const node = synth.createAudioNode(context);
      node.connect(context.destination);
      analyser('tune', node);
      // The game's own soundfont, from the game's resources: a copy out of the shared memory.
      const at = Module._pv_sound_font_data();
      const font = HEAPU8.slice(at, at + Module._pv_sound_font_size()).buffer;
      await synth.loadSFont(font);
      audio.synth = synth;
      audio.synthNode = node;
      audio.ready = true;
      for (const m of audio.pending) Module.pvMidi.play(m);
      audio.pending = [];
    } catch (e) {
      // Without its synthesizer the game plays on without the tune, as on a desktop without
      // a soundfont.
      console.warn('puffin-volley: the tune cannot play:', e);
    }
  };

  Module.pvOpenAudio = (ring, positions, frames) => {
    audio.positions = positions;
    if (!audio.context) {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return 0;
      // The effects are 22 kHz and the tune's synthesizer runs at 24 kHz on the desktop too:
      // at that rate the page does half the work of 48 kHz and the browser raises the rest.
      try {
        audio.context = new Context({latencyHint: 'interactive', sampleRate: 24000});
      } catch (e) {
        audio.context = new Context({latencyHint: 'interactive'});
      }
    }
    const context = audio.context;
    const memory = HEAPU8.buffer;
    const attach = async () => {
      if (context.audioWorklet) {
        await context.audioWorklet.addModule('audio-ring.js');
        audio.ring = new AudioWorkletNode(context, 'puffin-ring', {
          numberOfInputs: 0,
          outputChannelCount: [2],
          processorOptions: {buffer: memory, ring, positions, frames},
        });
      } else {
        // Older browsers: the same ring read on the page's thread.
        const node = context.createScriptProcessor(1024, 0, 2);
        const data = new Float32Array(memory, ring, frames * 2);
        const at = new Uint32Array(memory, positions, 2);
        node.onaudioprocess = (e) => {
          const left = e.outputBuffer.getChannelData(0);
          const right = e.outputBuffer.getChannelData(1);
          const written = Atomics.load(at, 0);
          const read = Atomics.load(at, 1);
          const count = Math.min(left.length, (written - read) >>> 0);
          for (let i = 0; i < count; ++i) {
            const k = ((read + i) % frames) * 2;
            left[i] = data[k];
            right[i] = data[k + 1];
          }
          left.fill(0, count);
          right.fill(0, count);
          Atomics.store(at, 1, (read + count) >>> 0);
        };
        audio.ring = node;
      }
      audio.ring.connect(context.destination);
      analyser('effects', audio.ring);
      if (!audio.synth) await startTune();
    };
    attach().catch((e) => console.warn('puffin-volley: no sound:', e));
    return context.sampleRate;
  };

  Module.pvCloseAudio = () => {
    if (audio.ring) {
      if (audio.ring.port) audio.ring.port.postMessage('close');
      audio.ring.disconnect();
      audio.ring = null;
    }
  };

  // How long until what the game's mixer writes now is heard: the ring's frames not yet read.
  const ringDelayMs = () => {
    if (!audio.positions || !audio.context) return 0;
    const at = new Uint32Array(HEAPU8.buffer, audio.positions, 2);
    return (((Atomics.load(at, 0) - Atomics.load(at, 1)) >>> 0) / audio.context.sampleRate) * 1000;
  };

  // The sequencer's messages come as the mixer renders the period they fall in, a ring ahead of
  // the effects of the same moment; each is played once that period is heard.
  // Kept in order: a message is never due before the one sent ahead of it.
  const queue = [];
  let lastDue = 0;
  const later = (run) => {
    const due = Math.max(performance.now() + ringDelayMs(), lastDue);
    lastDue = due;
    queue.push({due, run});
    setTimeout(() => {
      while (queue.length && queue[0].due <= performance.now() + 1) queue.shift().run();
    }, due - performance.now());
  };

  Module.pvMidi = {
    shortMessage(status, a, b) {
      later(() => this.take(status, a, b));
    },
    take(status, a, b) {
      const m = [status, a, b];
      if (!audio.ready) {
        // Notes from before the synthesizer was ready would all sound at once; the settings
        // of the channels are kept for it.
        const kind = status & 0xf0;
        if (kind !== 0x80 && kind !== 0x90) audio.pending.push(m);
        if (audio.pending.length > 512) audio.pending.shift();
        return;
      }
      this.play(m);
    },
    reset() {
      later(() => {
        audio.pending = [];
        if (audio.ready) audio.synth.midiSystemReset();
      });
    },
    play([status, a, b]) {
      const s = audio.synth;
      const channel = status & 0x0f;
      switch (status & 0xf0) {
        case 0x80: s.midiNoteOff(channel, a); break;
        case 0x90: b === 0 ? s.midiNoteOff(channel, a) : s.midiNoteOn(channel, a, b); break;
        case 0xa0: s.midiKeyPressure(channel, a, b); break;
        case 0xb0: s.midiControl(channel, a, b); break;
        case 0xc0: s.midiProgramChange(channel, a); break;
        case 0xd0: s.midiChannelPressure(channel, a); break;
        case 0xe0: s.midiPitchBend(channel, a | (b << 7)); break;
      }
    },
  };

  window.addEventListener('gamepadconnected', () => {
    Module.pvPadSeen = true;
  });

  // Browsers start sound only after the player has done something on the page; for a touch,
  // its end.
  const wake = () => {
    if (audio.context && audio.context.state !== 'running') audio.context.resume();
  };
  for (const type of ['keydown', 'mousedown', 'pointerdown', 'touchstart', 'touchend']) {
    window.addEventListener(type, wake, {capture: true});
  }
}
