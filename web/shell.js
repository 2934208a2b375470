// SPDX-License-Identifier: GPL-3.0-or-later
// The page around the game: the court filling the window, the small overlay with the page's
// own controls (fullscreen, recording, a replay to play, the keys), the lines the game says to
// the player, and the offline copy of the site. Loaded before the game's code; whatever fails
// here leaves the game to start with its defaults.
'use strict';

// Lines the game says to the player, and the game's hooks into the page.
var Module = {
  canvas: document.getElementById('canvas'),
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
  pvNotice: (text) => window.pvNotice(text),
  pvStatus: (text) => {
    document.getElementById('status').textContent = text;
  },
  // When each picture reached the canvas, the last few hundred: how the frames are paced.
  pvFrameTimes: [],
  pvOnFrame() {
    this.pvFrameTimes.push(performance.now());
    if (this.pvFrameTimes.length > 2000) this.pvFrameTimes.splice(0, 1000);
    if (this.pvFrameTimes.length === 1 && !this.pvFirstPicture) {
      this.pvFirstPicture = performance.now();
      for (const run of this.pvAfterFirstPicture) run();
    }
  },
  // What waits for the first picture: the tune's synthesizer and soundfont (page.js).
  pvAfterFirstPicture: [],
  // Called once the tune's files are in, or cannot be: then the offline copy is made, from
  // what the browser has already fetched.
  pvSoundSettled: null,
  onRuntimeInitialized: () => {
    Module.pvRuntimeReady = performance.now();
    Module.pvStatus('Click the game or press a key for sound.');
  },
};

{
  const params = new URLSearchParams(location.search);
  const statusLine = document.getElementById('status');
  const noticeLine = document.getElementById('notice');

  // A line for the player, kept on the page until the next one.
  const notice = (text) => {
    noticeLine.textContent = text;
    noticeLine.hidden = false;
  };

  window.pvNotice = notice;

  // The uploaded replay waits in the browser's storage for the page that plays it, which takes
  // it out at once, so a reload plays no replay twice.
  const handoff = {
    open() {
      return new Promise((resolve, reject) => {
        const request = indexedDB.open('puffin-volley-handoff', 1);
        request.onupgradeneeded = () => request.result.createObjectStore('files');
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
    },
    async run(mode, work) {
      const db = await this.open();
      try {
        return await new Promise((resolve, reject) => {
          const tx = db.transaction('files', mode);
          const result = work(tx.objectStore('files'));
          tx.oncomplete = () => resolve(result.result);
          tx.onerror = tx.onabort = () => reject(tx.error);
        });
      } finally {
        db.close();
      }
    },
    put(bytes) {
      return this.run('readwrite', (store) => store.put(bytes, 'replay'));
    },
    async take() {
      const bytes = await this.run('readonly', (store) => store.get('replay'));
      await this.run('readwrite', (store) => store.delete('replay'));
      return bytes;
    },
  };
  window.pvHandoff = handoff;

  const record = document.getElementById('record');
  record.onclick = () => {
    location.search = '?record';
  };
  const finish = document.getElementById('finish');
  finish.hidden = !params.has('record');
  record.hidden = params.has('record');
  finish.onclick = () => {
    finish.hidden = true;
    Module._pv_web_close();
  };

  // A replay is checked for size here; the game reads the rest and says what it cannot play.
  document.getElementById('replay').onchange = async (e) => {
    const file = e.target.files[0];
    e.target.value = '';
    if (!file) return;
    const limit = Module._pv_web_replay_limit ? Module._pv_web_replay_limit() : Infinity;
    if (file.size === 0) {
      notice(`The replay ${file.name} is empty.`);
      return;
    }
    if (file.size > limit) {
      notice(`The replay ${file.name} is larger than any replay can be ` +
        `(${file.size} bytes, at most ${limit}).`);
      return;
    }
    try {
      await handoff.put(new Uint8Array(await file.arrayBuffer()));
    } catch (error) {
      notice(`The replay ${file.name} cannot be passed on to the game: ${error}.`);
      return;
    }
    location.search = '?replay';
  };

  // The court as large as the window allows (backends/web does the sizing); the page's own
  // fullscreen button shows it with nothing around it.
  const stage = document.getElementById('stage');
  document.getElementById('fullscreen').onclick = () => {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else {
      stage.requestFullscreen().catch((error) => notice(`No fullscreen here: ${error.message}`));
    }
    document.getElementById('canvas').focus();
  };
  const panel = document.getElementById('panel');
  const more = document.getElementById('more');
  more.onclick = () => {
    panel.hidden = !panel.hidden;
    more.setAttribute('aria-expanded', String(!panel.hidden));
    if (panel.hidden) document.getElementById('canvas').focus();
  };
  document.getElementById('canvas').focus();

  // The site kept for play without a network; a browser that cannot keep it plays online only.
  // A new version found on a visit takes over at once: the page starts it itself while nobody
  // has played yet, and says so otherwise.
  let played = false;
  for (const type of ['keydown', 'pointerdown', 'touchstart']) {
    window.addEventListener(type, () => {
      played = true;
    }, {capture: true, once: true});
  }
  if ('serviceWorker' in navigator) {
    try {
      const updating = navigator.serviceWorker.controller !== null;
      navigator.serviceWorker.addEventListener('controllerchange', () => {
        if (!updating) return;
        if (!played) location.reload();
        else notice('A new version of the game is ready: it starts when the page is reloaded.');
      });
      const keep = () => {
        navigator.serviceWorker.register('sw.js').catch((error) => {
          console.warn('puffin-volley: the game cannot be kept for offline play:', error);
        });
      };
      const later = setTimeout(keep, 20000);
      Module.pvSoundSettled = () => {
        clearTimeout(later);
        keep();
      };
    } catch (error) {
      console.warn('puffin-volley: the game cannot be kept for offline play:', error);
    }
  }
}
