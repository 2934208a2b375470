// SPDX-License-Identifier: GPL-3.0-or-later
// The page's side of the browser backend: the options, the settings kept in the browser's
// storage, the uploaded replay, and the audio context with the game's effects ring and the
// tune's synthesizer, started at the first click or key as browsers ask. The game's
// workers load this script too; only the page's own thread does anything here.
if (typeof window !== 'undefined' && typeof document !== 'undefined') {
  // Options as on a command line (?arg=--lang&arg=en); ?lang=en or ?lang=zh chooses the
  // language over the settings and the browser's; ?record records the game into a replay the
  // page offers to download when the game ends, and ?replay plays the one last uploaded.
  const params = new URLSearchParams(location.search);
  const args = params.getAll('arg');
  const lang = params.get('lang');
  if (lang === 'en' || lang === 'zh') args.push('--lang', lang);
  const recordPath = '/replays/recorded.pvr';
  const uploadPath = '/replays/uploaded.pvr';
  if (params.has('record')) args.push('--record', recordPath);
  Module.arguments = args;

  // The settings and keys live in the browser's storage: the game writes its settings file
  // where the desktop does, under $XDG_CONFIG_HOME/puffin-volley (main.cpp sets it to /config),
  // and that folder is kept in IndexedDB, read before the game starts and written back after
  // each change. Storage that fails leaves the game its defaults, said on the page.
  const configHome = '/config';
  const settingsDir = configHome + '/puffin-volley';
  let kept = false;  // the folder is in the browser's storage
  let keptState = '';
  const folderState = () => {
    let state = '';
    const walk = (dir) => {
      for (const name of FS.readdir(dir)) {
        if (name === '.' || name === '..') continue;
        const path = dir + '/' + name;
        const st = FS.stat(path);
        state += path + ':' + st.size + ':' + st.mtime.getTime() + ';';
        if (FS.isDir(st.mode)) walk(path);
      }
    };
    try {
      walk(settingsDir);
    } catch (e) {
      // the game is between a file's removal and its replacement
    }
    return state;
  };
  let saveFailed = false;
  const saveSettings = () => {
    if (!kept) return;
    const state = folderState();
    if (state === keptState) return;
    keptState = state;
    try {
      FS.syncfs(false, (error) => {
        if (error && !saveFailed) {
          saveFailed = true;
          Module.pvNotice(`The settings cannot be kept in this browser: ${error}.`);
        }
      });
    } catch (error) {
      kept = false;
      Module.pvNotice(`The settings cannot be kept in this browser: ${error}.`);
    }
  };
  const keepSettings = () => {
    try {
      if (typeof indexedDB === 'undefined') throw new Error('it has no IndexedDB');
      FS.mount(IDBFS, {}, settingsDir);
    } catch (error) {
      Module.pvNotice(`The settings cannot be kept in this browser: ${error.message}.`);
      return;
    }
    addRunDependency('puffin-volley-settings');
    try {
      FS.syncfs(true, (error) => {
        if (error) {
          Module.pvNotice(`The settings kept in this browser cannot be read: ${error}.`);
        } else {
          kept = true;
          keptState = folderState();
        }
        removeRunDependency('puffin-volley-settings');
      });
    } catch (error) {
      Module.pvNotice(`The settings kept in this browser cannot be read: ${error}.`);
      removeRunDependency('puffin-volley-settings');
    }
    // Nothing changes them while the page is hidden; it is written as it goes.
    setInterval(() => {
      if (!document.hidden) saveSettings();
    }, 1000);
    window.addEventListener('pagehide', saveSettings);
    document.addEventListener('visibilitychange', saveSettings);
  };

  // The replay uploaded for this page, taken out of the browser's storage (shell.js); the
  // address loses its ?replay, so a reload starts the game afresh.
  const takeReplay = () => {
    if (!params.has('replay')) return;
    const plain = new URLSearchParams(params);
    plain.delete('replay');
    const rest = plain.toString();
    history.replaceState(null, '', location.pathname + (rest ? '?' + rest : '') + location.hash);
    addRunDependency('puffin-volley-replay');
    const done = () => removeRunDependency('puffin-volley-replay');
    window.pvHandoff.take().then((bytes) => {
      if (bytes) {
        FS.writeFile(uploadPath, bytes);
        Module.arguments.push('--replay', uploadPath);
      } else {
        Module.pvNotice('There is no uploaded replay to play; choose it again.');
      }
      done();
    }, (error) => {
      Module.pvNotice(`The uploaded replay cannot be read back: ${error}.`);
      done();
    });
  };

  Module.preRun = Module.preRun || [];
  Module.preRun.push(() => {
    FS.mkdir('/replays');
    FS.mkdir(configHome);
    FS.mkdir(settingsDir);
    keepSettings();
    takeReplay();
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

  // The synthesizer's page script, loaded once.
  const loadScript = (src) => new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = src;
    script.onload = resolve;
    script.onerror = () => reject(new Error(`${src} did not load`));
    document.head.appendChild(script);
  });
  // The tune's synthesizer and soundfont come after the first picture, so the game shows
  // itself with its own code alone.
  const firstPicture = new Promise((resolve) => {
    if (Module.pvFirstPicture) resolve();
    else Module.pvAfterFirstPicture.push(resolve);
  });

  const startTune = async () => {
    const context = audio.context;
    try {
      await firstPicture;
      const font = fetch('tune.sf3').then((r) => {
        if (!r.ok) throw new Error(`tune.sf3: ${r.status}`);
        return r.arrayBuffer();
      });
      font.catch(() => {});
      await loadScript('js-synthesizer.min.js');
      await context.audioWorklet.addModule('libfluidsynth-2.4.6-with-libsndfile.js');
      await context.audioWorklet.addModule('js-synthesizer.worklet.min.js');
      await context.audioWorklet.addModule('synth-quiet.js');
      const synth = new JSSynth.AudioWorkletNodeSynthesizer();
      synth.init(context.sampleRate);
      const node = synth.createAudioNode(context);
      node.connect(context.destination);
      analyser('tune', node);
      await synth.loadSFont(await font);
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
    if (Module.pvSoundSettled) Module.pvSoundSettled();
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
      audio.watch();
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
  // One timer at a time, for the first message due: a chord's notes go together.
  const queue = [];
  let lastDue = 0;
  let timer = null;
  const playDue = () => {
    timer = null;
    while (queue.length && queue[0].due <= performance.now() + 1) queue.shift().run();
    if (queue.length) timer = setTimeout(playDue, queue[0].due - performance.now());
  };
  const later = (run) => {
    const due = Math.max(performance.now() + ringDelayMs(), lastDue);
    lastDue = due;
    queue.push({due, run});
    if (timer === null) timer = setTimeout(playDue, due - performance.now());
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

  // Listening for pads sets the browser polling them, so a hidden page stops listening.
  const padSeen = () => {
    Module.pvPadSeen = true;
  };
  const listenForPads = (listen) => {
    if (listen) window.addEventListener('gamepadconnected', padSeen);
    else window.removeEventListener('gamepadconnected', padSeen);
  };
  listenForPads(true);

  // Browsers start sound only after the player has done something on the page (for a touch,
  // its end); the status line says once it has. A hidden page rests its sound, and the game's mixer with it, until
  // it is shown again.
  let woken = false;
  const rest = (resting) => {
    if (Module._pv_web_audio_rest) Module._pv_web_audio_rest(resting ? 1 : 0);
  };
  const wake = () => {
    woken = true;
    if (audio.context && audio.context.state !== 'running' && !document.hidden) {
      audio.context.resume();
    }
  };
  const said = () => {
    if (audio.context && audio.context.state === 'running' && !audio.said) {
      audio.said = true;
      Module.pvStatus('Sound is on.');
    }
  };
  audio.watch = () => {
    audio.context.addEventListener('statechange', said);
    said();
  };
  for (const type of ['keydown', 'mousedown', 'pointerdown', 'touchstart', 'touchend']) {
    window.addEventListener(type, wake, {capture: true});
  }
  document.addEventListener('visibilitychange', () => {
    if (!audio.context) {
      listenForPads(!document.hidden);
      return;
    }
    listenForPads(!document.hidden);
    if (document.hidden) {
      rest(true);
      audio.context.suspend();
    } else {
      rest(false);
      if (woken) audio.context.resume();
    }
  });
}
