// SPDX-License-Identifier: GPL-3.0-or-later
// The browser build's figures, in one run in Debian's Chromium (headless), each on a fresh
// profile unless said otherwise:
//  - the bytes on the wire before the first picture, and for the whole page (everything the
//    page and its offline worker fetch until the network is quiet), counted by a relay between
//    the browser and scripts/serve-web.sh;
//  - navigation to the first picture on loopback and at 1.25 MB/s (DevTools throttling), the
//    median of RUNS loads;
//  - processor use of every Chromium process: the floor page (bench/web-floor: a changing
//    432 x 304 picture at 25 fps) against a one-player match with the tune, then the game paused
//    with the page hidden, SECONDS each.
//   node bench/web_figures.mjs SITE_DIR [SECONDS] [RUNS]   (RUNS 0: the processor alone)
import { createRequire } from 'node:module';
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import net from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromiumTicks, startMatch } from './web_bench.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(join(here, '../tests/web/package.json'));
const { chromium } = require('playwright-core');
const site = resolve(process.argv[2]);
const seconds = Number(process.argv[3] || 20);
const runs = Number(process.argv[4] || 5);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];

const serve = async (dir) => {
  const child = spawn(join(here, '../scripts/serve-web.sh'), [dir, '0'], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const at = await new Promise((ok) => {
    child.stdout.on('data', (d) => {
      const m = /on (http:\S+)/.exec(String(d));
      if (m) ok(new URL(m[1]));
    });
  });
  return { port: Number(at.port), stop: () => child.kill() };
};

// Every byte the server sends, with when it went.
const relay = async (port) => {
  const sent = [];
  const server = net.createServer((client) => {
    const upstream = net.connect(port, '127.0.0.1');
    client.pipe(upstream);
    upstream.on('data', (d) => {
      sent.push([Date.now(), d.length]);
      client.write(d);
    });
    upstream.on('end', () => client.end());
    client.on('error', () => upstream.destroy());
    upstream.on('error', () => client.destroy());
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    sent,
    bytes: (until = Infinity) => sent.filter(([t]) => t <= until).reduce((s, [, n]) => s + n, 0),
    close: () => server.close(),
  };
};

const game = await serve(site);
const floor = await serve(join(here, 'web-floor'));
const wire = await relay(game.port);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const kB = (n) => `${(n / 1000).toFixed(0)} kB`;

// One fresh load: when the first picture came (ms after the navigation started), the bytes
// before it and, with `whole`, the bytes of the whole page once the network is quiet.
const load = async (throttle, whole) => {
  const browser = await chromium.launch({ executablePath, headless: true, args });
  const context = await browser.newContext({ viewport: { width: 1000, height: 760 } });
  const page = await context.newPage();
  if (throttle) {
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0,
      downloadThroughput: 1.25e6, uploadThroughput: 1.25e6 });
  }
  wire.sent.length = 0;
  await page.goto(wire.url);
  await page.waitForFunction(() => Module.pvFirstPicture !== undefined, null, { timeout: 60000 });
  const { origin, first, ready } = await page.evaluate(() => ({
    origin: performance.timeOrigin, first: Module.pvFirstPicture, ready: Module.pvRuntimeReady }));
  const result = { first, ready, before: wire.bytes(origin + first) };
  if (whole) {
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null,
      { timeout: 60000 });
    for (let quiet = 0; quiet < 3;) {
      const count = wire.sent.length;
      await sleep(1000);
      quiet = wire.sent.length === count ? quiet + 1 : 0;
    }
    result.whole = wire.bytes();
  }
  await browser.close();
  return result;
};

const loads = [];
for (let i = 0; i < runs; ++i) loads.push(await load(false, i === 0));
const slow = [];
for (let i = 0; i < runs; ++i) slow.push(await load(true, false));
if (runs > 0) {
  console.log(`bytes before the first picture: ${kB(median(loads.map((l) => l.before)))}`);
  console.log(`whole page with its offline copy: ${kB(loads[0].whole)}`);
  console.log(`navigation to first picture, loopback: median ${median(loads.map((l) => l.first)).toFixed(0)} ms ` +
    `(${loads.map((l) => l.first.toFixed(0)).join(', ')})`);
  console.log(`  of which to the game's code compiled and its threads up: median ` +
    `${median(loads.map((l) => l.ready)).toFixed(0)} ms`);
  console.log(`navigation to first picture, 1.25 MB/s: median ${median(slow.map((l) => l.first)).toFixed(0)} ms ` +
    `(${slow.map((l) => l.first.toFixed(0)).join(', ')})`);
}

const ticks = chromiumTicks;
const hz = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));
const cores = (profile, before, after) => {
  const sum = (m) => [...m.values()].reduce((s, v) => s + v, 0);
  const top = [...after].map(([n, t]) => [n, t - (before.get(n) || 0)]).filter(([, t]) => t > 0)
    .sort((a, b) => b[1] - a[1]).slice(0, 5)
    .map(([n, t]) => `${n} ${((t / hz / seconds) * 100).toFixed(1)} %`);
  return { cores: (sum(after) - sum(before)) / hz / seconds, top };
};

// Runs `setUp` on a fresh profile, then measures SECONDS of whatever the page does after it.
const measure = async (address, setUp) => {
  const profile = mkdtempSync(join(tmpdir(), 'pv-chromium-'));
  const context = await chromium.launchPersistentContext(profile, { executablePath,
    headless: true, viewport: { width: 1000, height: 760 }, args });
  const page = context.pages()[0] || (await context.newPage());
  await page.goto(address);
  const extra = await setUp(page);
  const before = ticks(profile);
  await sleep(seconds * 1000);
  const after = ticks(profile);
  const result = { ...cores(profile, before, after), ...(extra ? await extra() : {}) };
  await context.close();
  rmSync(profile, { recursive: true, force: true });
  return result;
};

const floorUse = await measure(`http://127.0.0.1:${floor.port}/`, async () => {
  await sleep(3000);
});
const matchUse = await measure(wire.url, startMatch);
// Paused with Escape and hidden, as a browser hides a page behind another tab (headless
// Chromium never does, so the page is told as a browser tells it); the sound must be silent.
const hiddenUse = await measure(wire.url, async (page) => {
  await startMatch(page);
  await page.keyboard.press('Escape');
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await sleep(2000);
  return () => page.evaluate(() => ({ sound: Module.pvAudio.context.state }));
});
console.log(`floor page: ${(floorUse.cores * 100).toFixed(1)} % of one core (${floorUse.top.join(', ')})`);
console.log(`game in a match: ${(matchUse.cores * 100).toFixed(1)} % of one core (${matchUse.top.join(', ')})`);
console.log(`ratio match/floor: ${(matchUse.cores / floorUse.cores).toFixed(2)}`);
console.log(`hidden and paused: ${hiddenUse.cores.toFixed(4)} core, sound ${hiddenUse.sound} ` +
  `(${hiddenUse.top.join(', ')})`);
wire.close();
game.stop();
floor.stop();
