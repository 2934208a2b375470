// SPDX-License-Identifier: GPL-3.0-or-later
// The game in a real browser: Debian's Chromium, headless, driven by playwright-core, on the
// page scripts/serve-web.sh serves. It loads, shows the intro and the title, starts a match at
// the third Z, a held G walks the left puffin, Escape pauses and resumes, a click opens the
// menu, the key-help dialog shows whole, F11 goes fullscreen, the frames come 25 a second, the
// effects and the tune are heard, a recorded game downloads and an uploaded replay plays, and
// the settings folder outlives the page.
//   node browser_test.mjs SITE_DIR WORKDIR
// Exits 0 when all of it holds, 1 with one line per fault, 77 when Chromium cannot start.
import { chromium } from 'playwright-core';
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const site = resolve(process.argv[2]);
const work = resolve(process.argv[3]);
mkdirSync(work, { recursive: true });

const faults = [];
const check = (ok, what) => {
  console.log(`${ok ? 'ok' : 'FAIL'}: ${what}`);
  if (!ok) faults.push(what);
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The page's server, on a free port it names.
const server = spawn(join(here, '../../scripts/serve-web.sh'), [site, '0'], {
  stdio: ['ignore', 'pipe', 'inherit'],
});
const url = await new Promise((resolveUrl, reject) => {
  server.stdout.on('data', (d) => {
    const m = /on (http:\S+)/.exec(String(d));
    if (m) resolveUrl(m[1]);
  });
  server.on('exit', () => reject(new Error('the server did not start')));
});

let executablePath;
try {
  executablePath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
} catch {
  executablePath = '';
}
const profile = mkdtempSync(join(tmpdir(), 'pv-chromium-'));
let browser;
try {
  if (!executablePath) throw new Error('no chromium on PATH');
  browser = await chromium.launchPersistentContext(profile, {
    executablePath,
    headless: true,
    viewport: { width: 1000, height: 760 },
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
    timeout: 30000,
  });
} catch (e) {
  console.log(`skip: Chromium cannot start (${String(e.message).split('\n')[0]})`);
  server.kill();
  rmSync(profile, { recursive: true, force: true });
  process.exit(77);
}

const page = browser.pages()[0] || (await browser.newPage());
const pageErrors = [];
page.on('pageerror', (e) => pageErrors.push(e.message));

// What the canvas shows, counted by colour: the title's cyan stripes, the court's sky and
// sand, and the left half's dark puffin pixels with their middle.
const picture = () =>
  page.evaluate(() => {
    const c = document.getElementById('canvas');
    const { data, width, height } = c.getContext('2d').getImageData(0, 0, c.width, c.height);
    let lit = 0, sky = 0, sand = 0, cyan = 0, dark = 0, darkX = 0, hash = 0;
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) {
        const i = (y * width + x) * 4;
        const r = data[i], g = data[i + 1], b = data[i + 2];
        hash = (Math.imul(hash, 31) + r * 65536 + g * 256 + b) | 0;
        if (r + g + b > 60) ++lit;
        if (b > 200 && r < 110 && g > 110 && g < 190) ++sky;
        if (r > 200 && g > 170 && b < 150) ++sand;
        if (r < 140 && g > 190 && b > 190) ++cyan;
        if (y > height / 2 && x < width / 2 && r < 60 && g < 60 && b < 60) {
          ++dark;
          darkX += x;
        }
      }
    }
    return { width, height, lit, sky, sand, cyan, puffinX: dark > 30 ? darkX / dark : -1, hash };
  });

const box = async () => {
  const b = await page.locator('#canvas').boundingBox();
  const scale = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return c.getBoundingClientRect().width / c.width;
  });
  return { ...b, scale };
};

const hold = async (key, ms) => {
  await page.keyboard.down(key);
  await sleep(ms);
  await page.keyboard.up(key);
};

const until = async (what, test, seconds) => {
  for (let waited = 0; waited < seconds * 1000; waited += 250) {
    const p = await picture();
    if (test(p)) return p;
    await sleep(250);
  }
  return null;
};

const peaks = { effects: 0, tune: 0 };
const listen = setInterval(async () => {
  try {
    const now = await page.evaluate(() => [Module.pvPeak('effects'), Module.pvPeak('tune')]);
    peaks.effects = Math.max(peaks.effects, now[0]);
    peaks.tune = Math.max(peaks.tune, now[1]);
  } catch {
    // between pages
  }
}, 100);

try {
  await page.goto(url);
  check(await page.evaluate(() => crossOriginIsolated), 'the page is isolated, so threads run');
  const intro = await until('intro', (p) => p.lit > 20000, 10);
  check(intro !== null, 'the intro shows');
  await page.screenshot({ path: join(work, 'intro.png') });
  const title = await until('title', (p) => p.cyan > 20000, 15);
  check(title !== null, 'the title shows its striped background');
  await page.screenshot({ path: join(work, 'title.png') });

  // A click on the page starts its sound, as browsers ask; the canvas keeps the keys.
  const b = await box();
  await page.mouse.click(b.x + b.width / 2, b.y + b.height / 2);
  for (let i = 0; i < 3; ++i) {
    await hold('z', 120);
    await sleep(900);
  }
  const match = await until('match', (p) => p.sky > 40000 && p.sand > 10000, 10);
  check(match !== null, 'three presses of Z start a match');
  await page.screenshot({ path: join(work, 'match.png') });

  // The opening of a rally lasts about three seconds; a slow machine gets more tries.
  await sleep(3000);
  let walked = false;
  for (let i = 0; i < 4 && !walked; ++i) {
    const before = await picture();
    await hold('g', 400);
    const after = await picture();
    console.log(`left puffin: x ${before.puffinX.toFixed(1)}, after G ${after.puffinX.toFixed(1)}`);
    walked = before.puffinX >= 0 && after.puffinX > before.puffinX + 10;
    if (!walked) await sleep(1000);
  }
  check(walked, 'a held G walks the left puffin right');

  await page.keyboard.press('Escape');
  await sleep(400);
  const pausedTitle = await page.title();
  const still1 = await picture();
  await sleep(800);
  const still2 = await picture();
  check(/PAUSED/.test(pausedTitle) && still1.hash === still2.hash,
    `Escape pauses (title '${pausedTitle}', the picture ${still1.hash === still2.hash ? 'stands' : 'moves'})`);
  await page.keyboard.press('Escape');
  await sleep(800);
  const resumed = await picture();
  check(!/PAUSED/.test(await page.title()) && resumed.hash !== still2.hash, 'Escape again resumes');

  // The first menu of the bar, clicked: its dropdown covers part of the court.
  const beforeMenu = await picture();
  const menuBox = await box();
  await page.evaluate(() => document.getElementById('canvas'));
  await page.mouse.click(menuBox.x + 24 * menuBox.scale, menuBox.y + 10 * menuBox.scale);
  await sleep(500);
  await page.screenshot({ path: join(work, 'menu.png') });
  const menuShown = await page.evaluate(() => {
    // The dropdown is the classic grey under the bar's first item.
    const c = document.getElementById('canvas');
    const { data } = c.getContext('2d').getImageData(2, 24, 60, 40);
    let grey = 0;
    for (let i = 0; i < data.length; i += 4) {
      if (data[i] === data[i + 1] && data[i + 1] === data[i + 2] && data[i] > 150) ++grey;
    }
    return grey;
  });
  check(menuShown > 1200 && beforeMenu.hash !== (await picture()).hash,
    `a click opens the first menu (${menuShown} grey pixels under it)`);
  await page.keyboard.press('Escape');
  await page.keyboard.press('Escape');
  await sleep(500);

  // The key-help dialog, from the third menu: wider than the game, so the canvas widens to show
  // it whole beside the game, and its close button takes it away again.
  const width = () => page.evaluate(() => document.getElementById('canvas').width);
  const gameWidth = await width();
  let h = await box();
  await page.mouse.click(h.x + 170 * h.scale, h.y + 10 * h.scale);
  await sleep(400);
  await page.mouse.click(h.x + 190 * h.scale, h.y + 32 * h.scale);
  await sleep(800);
  const dialogWidth = await width();
  await page.screenshot({ path: join(work, 'key-help.png') });
  h = await box();
  await page.mouse.click(h.x + 447 * h.scale, h.y + 259 * h.scale);
  await sleep(800);
  check(dialogWidth > gameWidth && (await width()) === gameWidth,
    `the key-help dialog shows whole and its button closes it (canvas ${gameWidth}, ` +
    `${dialogWidth} with the dialog)`);

  // The game's fullscreen key asks the page for the browser's fullscreen, and gives it back.
  const fullscreen = () => page.evaluate(() => document.fullscreenElement !== null);
  await page.keyboard.press('F11');
  await sleep(800);
  const wentFull = await fullscreen();
  await page.keyboard.press('F11');
  await sleep(800);
  check(wentFull && !(await fullscreen()), 'F11 takes the page to fullscreen and back');

  // Pacing: the frames of 20 s of play, the waits after a point (200 ms each) left out.
  await page.evaluate(() => {
    Module.pvFrameTimes.length = 0;
  });
  await sleep(20000);
  const times = await page.evaluate(() => Module.pvFrameTimes.slice());
  const gaps = times.slice(1).map((t, i) => t - times[i]);
  const ticks = gaps.filter((g) => g < 120);
  const spent = ticks.reduce((s, g) => s + g, 0) / 1000;
  const rate = ticks.length / spent;
  const late = ticks.filter((g) => g > 60).length;
  console.log(`pacing: ${times.length} frames, ${ticks.length} ticks in ${spent.toFixed(2)} s: ` +
    `${rate.toFixed(2)} a second, ${late} later than 60 ms, ${gaps.length - ticks.length} point waits`);
  check(ticks.length > 300 && Math.abs(rate - 25) <= 0.5, `25 ticks a second within 2 % (${rate.toFixed(2)})`);

  check(peaks.effects > 0.01, `the effects are heard (peak ${peaks.effects.toFixed(3)})`);
  check(peaks.tune > 0.01, `the tune is heard (peak ${peaks.tune.toFixed(3)})`);

  // Replays: ?record records the game, the page's button ends it and offers the file (the
  // test command plays it with both runners), and an upload plays it back in the page.
  await page.goto(`${url}?record`);
  await until('title', (p) => p.cyan > 20000, 15);
  const r = await box();
  await page.mouse.click(r.x + r.width / 2, r.y + r.height / 2);
  for (let i = 0; i < 3; ++i) {
    await hold('z', 120);
    await sleep(900);
  }
  await until('match', (p) => p.sky > 40000 && p.sand > 10000, 10);
  await sleep(2000);
  await page.click('#more');
  await page.click('#finish');
  await page.waitForSelector('#download', { timeout: 10000 });
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  await download.saveAs(join(work, 'recorded.pvr'));
  check(true, 'the recorded game downloads as a replay');
  await page.setInputFiles('#replay', join(work, 'recorded.pvr'));
  await page.waitForURL(/\?replay/);
  const replayed = await until('replayed match', (p) => p.sky > 40000 && p.sand > 10000, 20);
  check(replayed !== null, 'the uploaded replay plays its match without a key pressed');

  // The settings folder is kept in the browser's storage across pages.
  await page.evaluate(() => Module.FS.writeFile('/config/puffin-volley/kept', 'yes'));
  await sleep(2500);
  await page.goto(url);
  await until('title', (p) => p.lit > 20000, 10);
  const kept = await page.evaluate(
    () => Module.FS.analyzePath('/config/puffin-volley/kept').exists);
  check(kept, 'a file in the settings folder outlives the page');
  check(pageErrors.length === 0, `no script errors${pageErrors.length ? ': ' + pageErrors[0] : ''}`);
} catch (e) {
  check(false, `the test itself: ${e.message}`);
} finally {
  clearInterval(listen);
  await browser.close();
  server.kill();
  rmSync(profile, { recursive: true, force: true });
}
process.exit(faults.length === 0 ? 0 : 1);
