// SPDX-License-Identifier: GPL-3.0-or-later
// The touch controls in a real browser: Debian's Chromium with its touch emulation, driven
// by playwright-core. On a phone the left side's cross walks and jumps, the spike button
// starts the match and power-hits, walking and jumping go at once, the menu and the key help
// (which then names the touch controls) answer taps, and the page neither scrolls nor zooms;
// on a tablet both sides play at once from their own edges; a desktop with a mouse shows no
// controls until the screen is touched. Each game is recorded in the page and its replay
// played by the native runner: what the puffins did is read from that trace, and the wasm
// runner must play the replay alike.
//   node touch_test.mjs SITE_DIR WORKDIR NATIVE_RUNNER WASM_RUNNER
// Exits 0 when all of it holds, 1 with one line per fault, 77 when Chromium cannot start.
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { check, chromiumOptions, chromiumPath, faults, serve, skip, sleep } from './page_lib.mjs';

const [site, work, nativeRunner, wasmRunner] = process.argv.slice(2, 6).map((p) => resolve(p));
mkdirSync(work, { recursive: true });

const { server, url } = await serve(site);

let browser;
try {
  browser = await chromium.launch({ ...chromiumOptions, executablePath: chromiumPath() });
} catch (e) {
  skip(e, () => server.kill());
}

// One device: a page of its own size and kind, and fingers on it by DevTools' touch input.
const open = async (viewport, touch, query = '') => {
  const context = await browser.newContext({
    viewport, hasTouch: touch, isMobile: touch, deviceScaleFactor: 1, acceptDownloads: true,
  });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  const down = new Map();
  const send = (type) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: [...down].map(([id, p]) => ({ id, x: p.x, y: p.y, radiusX: 6, radiusY: 6 })),
  });
  const fingers = {
    // All the fingers given go down together, as one event.
    async press(...points) {
      for (const [id, x, y] of points) down.set(id, { x, y });
      await send('touchStart');
    },
    async lift(...ids) {
      for (const id of ids) down.delete(id);
      await (down.size ? send('touchMove') : cdp.send('Input.dispatchTouchEvent',
        { type: 'touchEnd', touchPoints: [] }));
    },
    async tap(x, y, ms = 120) {
      await fingers.press([9, x, y]);
      await sleep(ms);
      await fingers.lift(9);
    },
  };
  await page.goto(url + query);
  return { context, page, cdp, fingers };
};

// The canvas counted by colour: the title's cyan stripes and the court's sky and sand.
const picture = (page) => page.evaluate(() => {
  const c = document.getElementById('canvas');
  const { data } = c.getContext('2d').getImageData(0, 0, c.width, c.height);
  let sky = 0, sand = 0, cyan = 0;
  for (let i = 0; i < data.length; i += 4) {
    const r = data[i], g = data[i + 1], b = data[i + 2];
    if (b > 200 && r < 110 && g > 110 && g < 190) ++sky;
    if (r > 200 && g > 170 && b < 150) ++sand;
    if (r < 140 && g > 190 && b > 190) ++cyan;
  }
  return { sky, sand, cyan, width: c.width, height: c.height };
});
const until = async (page, test, seconds) => {
  for (let waited = 0; waited < seconds * 1000; waited += 250) {
    if (test(await picture(page))) return true;
    await sleep(250);
  }
  return false;
};
const atTitle = (p) => p.cyan > 20000;
const inMatch = (p) => p.sky > 40000 && p.sand > 10000;

// Where a side's controls are on the screen: the cross's centre and half size, the buttons'
// centres; null for a side that shows none.
const controls = (page, side) => page.evaluate((s) => {
  const centre = (el) => {
    const b = el.getBoundingClientRect();
    return { x: b.left + b.width / 2, y: b.top + b.height / 2, half: b.width / 2,
      inside: b.left >= 0 && b.top >= 0 && b.right <= innerWidth && b.bottom <= innerHeight &&
        b.width >= 60 };
  };
  const set = document.querySelector(`#pv-touch .pv-set[data-side="${s}"]`);
  if (!set || set.getBoundingClientRect().width === 0) return null;
  const [cross, jump, spike] = ['.pv-cross', '.pv-jump', '.pv-spike']
    .map((k) => centre(set.querySelector(k)));
  return { cross, jump, spike, inside: cross.inside && jump.inside && spike.inside };
}, side);
const arm = (cross, dx, dy) => [cross.x + dx * cross.half * 0.7, cross.y + dy * cross.half * 0.7];

// Ends the recorded game with the page's button (in the corner's "More") and keeps its replay.
const keepReplay = async (page, name) => {
  await page.tap('#more');
  await page.tap('#finish');
  await page.waitForSelector('#download', { timeout: 10000 });
  const [download] = await Promise.all([page.waitForEvent('download'), page.tap('#download')]);
  const file = join(work, name);
  await download.saveAs(file);
  return file;
};

// The replay through both runners: the native one's frames, each its fields by name, and
// whether the wasm runner played the same.
const playBack = (file) => {
  const args = ['--replay', file, '--title-fields', '--hash'];
  const native = execFileSync(nativeRunner, args, { encoding: 'utf8', maxBuffer: 1 << 28 });
  const wasm = execFileSync(wasmRunner, args, { encoding: 'utf8', maxBuffer: 1 << 28 });
  const frames = native.trim().split('\n').map((line) => {
    const f = line.split(' ').map(Number);
    return { phase: f[1], leftState: f[9], leftX: f[10], leftY: f[11], rightState: f[12],
      rightX: f[13], rightY: f[14] };
  });
  return { frames: frames.filter((f) => f.phase !== -1), same: native === wasm };
};
// The frames on which `test` holds for the frame and the one before it.
const steps = (frames, test) => frames.slice(1).filter((f, i) => test(frames[i], f)).length;
const ground = 244;

try {
  // ---- A phone, upright: one player, the left side.
  {
    const { context, page, cdp, fingers } = await open({ width: 390, height: 844 }, true,
      '?record&arg=--lang&arg=en');
    check(await until(page, atTitle, 25), 'the phone shows the title');
    const left = await controls(page, 0);
    check(left !== null && left.inside && (await controls(page, 1)) === null,
      'the phone shows the left side\'s cross and buttons, whole, and no second set');
    await page.screenshot({ path: join(work, 'phone-title.png') });

    // Once the title's animation has ended, the spike button chooses.
    await sleep(3500);
    await fingers.tap(left.spike.x, left.spike.y);
    check(await until(page, inMatch, 10), 'the spike button starts a match');
    await sleep(3000);
    await fingers.press([1, ...arm(left.cross, 1, 0)]);
    await sleep(700);
    await fingers.lift(1);
    await sleep(200);
    // Walking left and jumping at once: a second finger while the first still holds.
    await fingers.press([1, ...arm(left.cross, -1, 0)]);
    await sleep(120);
    await fingers.press([2, left.jump.x, left.jump.y]);
    await sleep(300);
    await fingers.lift(2);
    await sleep(400);
    await fingers.lift(1);
    // The ball falls meanwhile: the next rally opens.
    await sleep(4000);
    // A jump from the cross's top, and the spike while in the air.
    await fingers.press([1, ...arm(left.cross, 0, -1)]);
    await sleep(250);
    await fingers.press([2, left.spike.x, left.spike.y]);
    await sleep(150);
    await fingers.lift(1, 2);
    await sleep(1200);
    await page.screenshot({ path: join(work, 'phone-match.png') });

    // The menu bar by tap: Help, then its first item, the key help; the canvas grows to show
    // the dialog, and the tap on its close button takes it away.
    const canvasBox = async () => {
      const b = await page.locator('#canvas').boundingBox();
      return { ...b, scale: b.width / (await picture(page)).width };
    };
    const before = await picture(page);
    let c = await canvasBox();
    await fingers.tap(c.x + 170 * c.scale, c.y + 10 * c.scale);
    await sleep(500);
    await fingers.tap(c.x + 190 * c.scale, c.y + 32 * c.scale);
    await sleep(800);
    const withHelp = await picture(page);
    await page.screenshot({ path: join(work, 'phone-key-help.png') });
    c = await canvasBox();
    await fingers.tap(c.x + 447 * c.scale, c.y + 331 * c.scale);
    await sleep(800);
    const closed = await picture(page);
    check(withHelp.width > before.width && closed.width === before.width,
      `taps open the key help from the menu and close it (canvas ${before.width} x ` +
      `${before.height}, ${withHelp.width} x ${withHelp.height} with the dialog)`);
    const phoneHelpHeight = withHelp.height;

    const replay = playBack(await keepReplay(page, 'phone.pvr'));
    const f = replay.frames;
    const walkedRight = steps(f, (a, b) => b.leftX > a.leftX && b.leftY === ground);
    const airborneWalk = steps(f, (a, b) => b.leftX < a.leftX && b.leftY < ground);
    const jumped = f.some((x) => x.leftY < ground - 20);
    const spiked = f.some((x) => x.leftState === 2);
    check(walkedRight > 5, `the cross walks the left puffin (${walkedRight} frames right)`);
    check(jumped && airborneWalk > 3,
      `the jump button jumps while the cross walks (${airborneWalk} frames walking in the air)`);
    check(spiked, 'the spike button power-hits in the air');
    check(replay.same, 'the touch game\'s replay plays alike in the native and wasm runners');

    // Neither a swipe nor a pinch moves or zooms the page (the ended game's still stands).
    await fingers.press([1, 330, 400]);
    for (let x = 300; x >= 60; x -= 40) {
      await cdp.send('Input.dispatchTouchEvent',
        { type: 'touchMove', touchPoints: [{ id: 1, x, y: 420 }] });
    }
    await fingers.lift(1);
    await cdp.send('Input.synthesizePinchGesture',
      { x: 195, y: 300, scaleFactor: 2.5, gestureSourceType: 'touch' });
    await sleep(300);
    const view = await page.evaluate(() => ({ scale: visualViewport.scale,
      x: visualViewport.pageLeft, y: visualViewport.pageTop }));
    check(view.scale === 1 && view.x === 0 && view.y === 0,
      `a swipe and a pinch leave the page where it was (scale ${view.scale}, at ${view.x}, ${view.y})`);

    await context.close();

    // ---- A desktop with a mouse: no controls, however it is clicked, until a touch.
    const desk = await open({ width: 1000, height: 760 }, false, '?arg=--lang&arg=en');
    await until(desk.page, atTitle, 25);
    const bc = await desk.page.locator('#canvas').boundingBox();
    await desk.page.mouse.click(bc.x + bc.width / 2, bc.y + bc.height / 2);
    await desk.page.mouse.click(bc.x + 170, bc.y + 10);
    await sleep(400);
    await desk.page.mouse.click(bc.x + 190, bc.y + 32);
    await sleep(800);
    const deskHelp = await picture(desk.page);
    const none = await desk.page.evaluate(() => document.getElementById('pv-touch') === null &&
      Module.pvTouchPad(0) === null && Module.pvTouchPoints() === 0);
    check(none, 'a desktop used with its mouse shows no touch controls');
    check(phoneHelpHeight > deskHelp.height,
      `the key help on a touch screen is the one naming the touch controls (${phoneHelpHeight} ` +
      `rows against the desktop's ${deskHelp.height})`);
    await desk.fingers.tap(500, 700);
    await sleep(300);
    check((await controls(desk.page, 0)) !== null, 'the first touch brings the controls');
    await desk.context.close();
  }

  // ---- A tablet, upright and on its side: two players, each at an edge.
  {
    const { context, page, fingers } = await open({ width: 1024, height: 1366 }, true, '?record');
    check(await until(page, atTitle, 25), 'the tablet shows the title');
    const left = await controls(page, 0);
    const right = await controls(page, 1);
    check(left?.inside && right?.inside && left.cross.x < 512 && right.cross.x > 512,
      'the tablet shows both sides\' controls, each on its own side');
    await page.screenshot({ path: join(work, 'tablet-title.png') });
    // Once the title's animation has ended, the right side's cross down to two players, then
    // the left side's spike.
    await sleep(3500);
    await fingers.tap(...arm(right.cross, 0, 1));
    await sleep(400);
    await fingers.tap(left.spike.x, left.spike.y);
    check(await until(page, inMatch, 10), 'the tablet\'s players choose a two-player match');
    await sleep(3000);
    await fingers.press([1, ...arm(left.cross, 1, 0)], [2, ...arm(right.cross, -1, 0)]);
    await sleep(700);
    await fingers.lift(1, 2);
    await sleep(300);
    await fingers.press([1, left.jump.x, left.jump.y], [2, right.jump.x, right.jump.y]);
    await sleep(200);
    await fingers.lift(1, 2);
    await sleep(1500);
    await page.screenshot({ path: join(work, 'tablet-match.png') });
    const replay = playBack(await keepReplay(page, 'tablet.pvr'));
    const f = replay.frames;
    const together = steps(f, (a, b) => b.leftX > a.leftX && b.rightX < a.rightX);
    // The two fingers land together; the page may hand the game one of them a frame later.
    const leftJump = f.findIndex((x) => x.leftY < ground);
    const rightJump = f.findIndex((x) => x.rightY < ground);
    check(together > 5 && leftJump > 0 && rightJump > 0 && Math.abs(leftJump - rightJump) <= 1,
      `both puffins walk at once (${together} frames) and jump together (frames ${leftJump}, ` +
      `${rightJump} of the match)`);
    check(replay.same, 'the tablet game\'s replay plays alike in the native and wasm runners');
    await context.close();

    const side = await open({ width: 1366, height: 1024 }, true);
    await until(side.page, inMatch, 40);
    const l = await controls(side.page, 0);
    const r = await controls(side.page, 1);
    check(l?.inside && r?.inside && l.cross.x < 200 && r.cross.x > 1166,
      'a tablet on its side puts each side\'s controls at its edge');
    await side.page.screenshot({ path: join(work, 'tablet-side.png') });
    await side.context.close();
  }
} catch (e) {
  check(false, `the test itself: ${e.message}`);
} finally {
  await browser.close();
  server.kill();
}
process.exit(faults.length === 0 ? 0 : 1);
