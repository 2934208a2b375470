// SPDX-License-Identifier: GPL-3.0-or-later
// Loaded into the audio worklet after the synthesizer: its engine's own log lines (about the
// file functions it does without in a browser) stay out of the page's console.
globalThis.JSSynth.Synthesizer.waitForWasmInitialized().then(() => {
  globalThis.JSSynth.disableLogging();
});
