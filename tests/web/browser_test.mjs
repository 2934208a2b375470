// SPDX-License-Identifier: GPL-3.0-or-later
// The game in a real browser: Debian's Chromium, headless, driven by playwright-core, on the
// page scripts/serve-web.sh serves. It loads, shows the intro and the title, starts a match at
// the third Z, a held G walks the left puffin, Escape pauses and resumes, a click opens the
// menu, the key-help dialog shows whole, F11 goes fullscreen, the frames come 25 a second, the
// effects and the tune are heard, a recorded game downloads and an uploaded replay plays. Then
// what a player meets on the page itself: the court fills windows from a phone's to a 4K one,
// the game's code alone comes before the first picture and the synthesizer after it, a hidden
// page rests its sound, a setting chosen in the game's menu holds after a reload and a restart
// of the browser, a damaged settings file or a bad replay is said on the page with the game
// playing on, the language follows the browser unless ?lang= says otherwise, and the site
// installs, plays with its server gone and takes a new version on the next visit.
//   node browser_test.mjs SITE_DIR WORKDIR
// Exits 0 when all of it holds, 1 with one line per fault, 77 when Chromium cannot start.
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import { appendFileSync, cpSync, mkdtempSync, mkdirSync, rmSync, truncateSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { check, chromiumOptions, chromiumPath, faults, serve, skip, sleep } from './page_lib.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const site = resolve(process.argv[2]);
const work = resolve(process.argv[3]);
mkdirSync(work, { recursive: true });

const server = await serve(site);
const url = server.url;

const executablePath = chromiumPath();
const profile = mkdtempSync(join(tmpdir(), 'pv-chromium-'));
const launchOptions = () => ({
  ...chromiumOptions,
  executablePath,
  viewport: { width: 1000, height: 760 },
});
let browser;
try {
  if (!executablePath) throw new Error('no chromium on PATH');
  browser = await chromium.launchPersistentContext(profile, launchOptions());
} catch (e) {
  skip(e, () => {
    server.server.kill();
    rmSync(profile, { recursive: true, force: true });
  });
}

const pageErrors = [];
const consoleLines = [];
const watch = (p) => {
  p.on('pageerror', (e) => pageErrors.push(`${e.message} ${e.stack || ''}`));
  p.on('console', (m) => consoleLines.push(m.text()));
  return p;
};
let page = watch(browser.pages()[0] || (await browser.newPage()));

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

// Each part of the test goes on after a fault in another.
const section = async (name, run) => {
  try {
    await run();
  } catch (e) {
    check(false, `${name}: ${String(e.message).split('\n')[0]}`);
  }
};
const fullscreen = () => page.evaluate(() => document.fullscreenElement !== null);
const pace = async (seconds) => {
  await page.evaluate(() => {
    Module.pvFrameTimes.length = 0;
  });
  await sleep(seconds * 1000);
  const t = await page.evaluate(() => Module.pvFrameTimes.slice());
  const g = t.slice(1).map((v, i) => v - t[i]).filter((v) => v < 120);
  return g.length / (g.reduce((sum, v) => sum + v, 0) / 1000);
};
const fresh = async (address = url) => {
  await page.goto(address);
  await until('title', (p) => p.lit > 20000, 15);
  await sleep(1500);
};

try {
  let firstEncoding = 'none';
  const asked = [];
  page.on('request', (r) => asked.push([r.url().split('/').pop(), Date.now()]));
  page.on('response', (r) => {
    if (r.url().endsWith('puffin-volley.wasm')) firstEncoding = r.headers()['content-encoding'];
  });
  await section('the game', async () => {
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
    check(await page.textContent('#status') === 'Sound is on.',
      `the status line says the sound is on ('${await page.textContent('#status')}')`);
  });

  await section('the first picture and what comes after it', async () => {
    // The first picture needs the game's code alone: the synthesizer and the soundfont are asked
    // for after it, and the server sends the build's compressed copies.
    const first = await page.evaluate(() => performance.timeOrigin + Module.pvFirstPicture);
    const afterwards = asked.filter(([name]) => /libfluidsynth|js-synthesizer|tune\.sf3/.test(name));
    // (The worklets' own files are fetched after the synthesizer's page script, unseen here.)
    check(['tune.sf3', 'js-synthesizer.min.js'].every((f) => afterwards.some(([n]) => n === f)) &&
      afterwards.every(([, at]) => at > first),
      `the synthesizer and soundfont come after the first picture ` +
      `(${afterwards.map(([n, at]) => `${n} ${(at - first).toFixed(0)} ms after`).join(', ')})`);
    check(firstEncoding === 'br', `the game's code comes compressed (${firstEncoding})`);
  });

  await section('a hidden page', async () => {
    // A hidden page rests its sound, the tune with it, and takes it up when shown again. Headless
    // Chromium never hides a page, so the page is told it is hidden as a browser tells it.
    const setHidden = (hide) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      Object.defineProperty(document, 'visibilityState', { configurable: true,
        get: () => (h ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hide);
    const sound = () => page.evaluate(() => Module.pvAudio.context.state);
    await setHidden(true);
    await sleep(1000);
    const hiddenState = await sound();
    await setHidden(false);
    await sleep(1000);
    const shownState = await sound();
    check(hiddenState === 'suspended' && shownState === 'running',
      `a hidden page's sound rests and comes back (hidden: ${hiddenState}, shown: ${shownState})`);
  });

  await section('the size of the court', async () => {
    // The court fills the window, from a phone held either way to a 4K screen: the largest whole
    // multiple that fits, or the largest size where not even one does.
    const fits = [];
    let fitsAll = true;
    for (const [w, h] of [[360, 640], [640, 360], [1024, 768], [1920, 1080], [3840, 2160]]) {
      await page.setViewportSize({ width: w, height: h });
      await sleep(300);
      const c = await page.evaluate(() => {
        const canvas = document.getElementById('canvas');
        const r = canvas.getBoundingClientRect();
        return { x: r.x, y: r.y, width: r.width, height: r.height, pw: canvas.width,
          ph: canvas.height, scrollW: document.documentElement.scrollWidth,
          scrollH: document.documentElement.scrollHeight };
      });
      const fit = Math.min(w / c.pw, h / c.ph);
      const want = fit >= 1 ? Math.floor(fit) : fit;
      const scale = c.width / c.pw;
      const ok = Math.abs(scale - want) < 0.01 && Math.abs(c.height / c.ph - scale) < 0.01 &&
        c.x >= 0 && c.y >= 0 && c.x + c.width <= w + 0.5 && c.y + c.height <= h + 0.5 &&
        c.scrollW <= w && c.scrollH <= h;
      fits.push(`${w}x${h}: ${scale.toFixed(2)}${ok ? '' : ' WRONG'}`);
      fitsAll &&= ok;
    }
    check(fitsAll, `the court fills the window (${fits.join(', ')})`);
    await page.setViewportSize({ width: 1000, height: 760 });
    await sleep(300);
    await page.click('#fullscreen');
    await sleep(500);
    const buttonFull = await fullscreen();
    await page.click('#fullscreen');
    await sleep(500);
    check(buttonFull && !(await fullscreen()), 'the page\'s fullscreen button goes there and back');
  });

  await section('recording and replaying', async () => {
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
    const replayLoaded = page.waitForEvent('load', { timeout: 30000 });
    await page.setInputFiles('#replay', join(work, 'recorded.pvr'));
    await replayLoaded;
    const replayed = await until('replayed match', (p) => p.sky > 40000 && p.sand > 10000, 20);
    check(replayed !== null, 'the uploaded replay plays its match without a key pressed');
  });

  await section('a setting kept', async () => {
    // A setting chosen in the game's own menu holds after a reload and after the browser is
    // started again: the fast speed (Alt, Configure, Speed, High) ticks 30 times a second.
    await fresh();
    await page.keyboard.press('Alt');
    await sleep(300);
    for (const key of ['c', 's', 'h']) {
      await page.keyboard.press(key);
      await sleep(300);
    }
    await sleep(1500);
    const chosen = await pace(4);
    await fresh();
    const reloaded = await pace(4);
    await browser.close();
    browser = await chromium.launchPersistentContext(profile, launchOptions());
    page = watch(browser.pages()[0] || (await browser.newPage()));
    await fresh();
    const restarted = await pace(4);
    check([chosen, reloaded, restarted].every((r) => Math.abs(r - 30.3) < 1.5),
      `the fast speed chosen in the menu holds (${chosen.toFixed(1)} a second, after a reload ` +
      `${reloaded.toFixed(1)}, after a restart ${restarted.toFixed(1)})`);
  });

  await section('damaged settings', async () => {
    // A damaged settings file in the browser's storage: one line in the console and on the page,
    // the defaults, and the file kept aside.
    await page.evaluate(() => new Promise((done) => {
      Module.FS.writeFile('/config/puffin-volley/settings.ini', 'speed = \u0001\u0000 what\n');
      Module.FS.syncfs(false, done);
    }));
    consoleLines.length = 0;
    await fresh();
    const damaged = await page.evaluate(() => ({
      notice: document.getElementById('notice').hidden ? '' :
        document.getElementById('notice').textContent,
      kept: Module.FS.analyzePath('/config/puffin-volley/settings.ini.bad').exists,
    }));
    const damagedPace = await pace(3);
    check(/damaged/.test(damaged.notice) && damaged.kept && Math.abs(damagedPace - 25) < 1.5 &&
      consoleLines.filter((l) => /damaged/.test(l)).length === 1,
      `a damaged settings file is said once and kept aside, the game on its defaults ` +
      `('${damaged.notice}', ${damagedPace.toFixed(1)} a second)`);
  });

  await section('refused replays', async () => {
    // Replays the game cannot play: the reason on the page, the game playing on, and a reload
    // that starts afresh.
    const empty = join(work, 'empty.pvr');
    const foreign = join(work, 'foreign.pvr');
    const huge = join(work, 'huge.pvr');
    const tooLarge = join(work, 'too-large.pvr');
    writeFileSync(empty, '');
    writeFileSync(foreign, 'These are not the moves of any game.\n'.repeat(40));
    writeFileSync(huge, '');
    truncateSync(huge, 50 * 1000 * 1000);
    writeFileSync(tooLarge, '');
    truncateSync(tooLarge, 80 * 1024 * 1024 + 1);
    const noticeText = () => page.evaluate(() => {
      const n = document.getElementById('notice');
      return n.hidden ? '' : n.textContent;
    });
    for (const [name, file, reason, reloads] of [
      ['an empty replay', empty, /is empty/, false],
      ['a foreign file', foreign, /replay/, true],
      ['a 50 MB file', huge, /replay/, true],
      ['a file over the replay limit', tooLarge, /larger than any replay/, false],
    ]) {
      const origin = await page.evaluate(() => performance.timeOrigin);
      const loaded = reloads ? page.waitForEvent('load', { timeout: 30000 }) : null;
      await page.setInputFiles('#replay', file);
      if (loaded) await loaded;
      let said = '';
      for (let waited = 0; waited < 30000 && !said; waited += 250) {
        await sleep(250);
        said = await noticeText();
      }
      await sleep(1000);
      const frames = await page.evaluate(() => Module.pvFrameTimes.length);
      await sleep(1000);
      const after = await page.evaluate(() => ({
        frames: Module.pvFrameTimes.length, origin: performance.timeOrigin, search: location.search,
        status: document.getElementById('status').textContent,
      }));
      const ok = reason.test(said) && after.frames > frames + 10 && !/replay/.test(after.search) &&
        (after.origin !== origin) === reloads && !/could not start/.test(after.status);
      check(ok, `${name} is refused on the page with the game playing on ('${said}'` +
        `${ok ? '' : `, ${after.frames - frames} frames in a second, ${after.search}, ${after.status}`})`);
    }
    await fresh();
    check((await noticeText()) === '' && !/replay/.test(await page.evaluate(() => location.search)),
      'a reload after a refused replay starts the game afresh');
  });

  await section('the language', async () => {
    // The language follows the browser, Chinese for zh*, else English, and ?lang= goes over it:
    // the menu bar's words tell.
    const languages = await chromium.launch(launchOptions());
    const bar = async (locale, search = '') => {
      const context = await languages.newContext({ locale, viewport: { width: 1000, height: 760 } });
      const p = await context.newPage();
      await p.goto(url + search);
      await p.waitForFunction(() => Module.pvFirstPicture !== undefined, null, { timeout: 15000 });
      await sleep(1500);
      const hash = await p.evaluate(() => {
        const c = document.getElementById('canvas');
        const { data } = c.getContext('2d').getImageData(0, 0, 300, 18);
        return data.reduce((h, v) => (Math.imul(h, 31) + v) | 0, 0);
      });
      await context.close();
      return hash;
    };
    const english = await bar('en-US');
    const chinese = await bar('zh-CN');
    const askedEnglish = await bar('zh-CN', '?lang=en');
    const askedChinese = await bar('en-GB', '?lang=zh');
    await languages.close();
    check(english !== chinese && askedEnglish === english && askedChinese === chinese,
      'an English browser gets the English game, a Chinese one the Chinese, and ?lang= rules');
  });

  await section('offline', async () => {
    // Installable and offline: the site's own worker keeps it, the server goes away and the page
    // still plays; a new version of the site is taken on the next visit.
    const copy = mkdtempSync(join(tmpdir(), 'pv-site-'));
    cpSync(site, copy, { recursive: true });
    let second = await serve(copy);
    const port = new URL(second.url).port;
    const awayProfile = mkdtempSync(join(tmpdir(), 'pv-chromium-'));
    const context = await chromium.launchPersistentContext(awayProfile, launchOptions());
    const p = context.pages()[0] || (await context.newPage());
    p.on('pageerror', (e) => pageErrors.push(`${e.message} ${e.stack || ''}`));
    await p.goto(second.url);
    await p.waitForFunction(() => navigator.serviceWorker.controller !== null, null,
      { timeout: 20000 });
    const cdp = await context.newCDPSession(p);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    check(installabilityErrors.length === 0,
      `the site installs (${installabilityErrors.map((e) => e.errorId).join(', ') || 'no errors'})`);
    await second.stop();
    await p.reload();
    await sleep(4000);
    const offline = await p.evaluate(() => ({
      first: Module.pvFirstPicture !== undefined, frames: Module.pvFrameTimes.length,
    }));
    check(offline.first && offline.frames > 25, 'with the server gone a reload plays the game');
    appendFileSync(join(copy, 'shell.js'), "\nwindow.pvSiteMark = 'second';\n");
    rmSync(join(copy, 'shell.js.br'));
    rmSync(join(copy, 'shell.js.gz'));
    execFileSync('cmake', [`-DSITE=${copy}`, `-DWORKER=${join(here, '../../web/sw.js.in')}`,
      '-DBROTLI=brotli', '-DGZIP=gzip', '-P', join(here, '../../web/site.cmake')]);
    second = await serve(copy, port);
    await p.reload();
    let marked = false;
    try {
      await p.waitForFunction(() => window.pvSiteMark === 'second', null, { timeout: 20000 });
      marked = true;
    } catch {
      // still the old version
    }
    check(marked, 'a new version of the site is taken on the next visit');
    await context.close();
    await second.stop();
    rmSync(copy, { recursive: true, force: true });
    rmSync(awayProfile, { recursive: true, force: true });
  });

  check(pageErrors.length === 0, `no script errors${pageErrors.length ? ': ' + pageErrors.join('; ') : ''}`);
} catch (e) {
  check(false, `the test itself: ${e.message}`);
} finally {
  clearInterval(listen);
  await browser.close();
  await server.stop();
  rmSync(profile, { recursive: true, force: true });
}
process.exit(faults.length === 0 ? 0 : 1);
