// SPDX-License-Identifier: GPL-3.0-or-later
// Processor use of an online game in the browser against the same game on one keyboard, in one
// run: three headless Chromiums on the game's page, one playing a two-player match on its own
// keyboard, two meeting through the meeting service and playing it online (the host confirms,
// the joiner picks two players), all at once; then the processor seconds a second of every
// process of each over SECONDS of the match, and the ratios.
//   node bench/web_online_cpu.mjs [SITE_DIR] [SECONDS]
import { execFileSync } from 'node:child_process';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium, sleep, startServices, threadTicks } from '../tests/web/pages.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const site = resolve(process.argv[2] || join(here, '../build/web/site'));
const seconds = Number(process.argv[3] || 20);
const services = await startServices(site);
const { url, signal } = services;
const ticks = (profile) => [...threadTicks(profile).values()].reduce((s, v) => s + v, 0);

const press = async (page, key) => {
  await page.keyboard.down(key);
  await sleep(150);
  await page.keyboard.up(key);
  await sleep(900);
};
const click = async (page) => {
  const b = await page.locator('#canvas').boundingBox();
  await page.mouse.click(b.x + b.width / 2, b.y + b.height / 2);
};
const inMatch = (page) => page.evaluate(() => {
  const c = document.getElementById('canvas');
  const { data } = c.getContext('2d').getImageData(0, 0, c.width, c.height);
  let sky = 0;
  for (let i = 0; i < data.length; i += 4) {
    if (data[i + 2] > 200 && data[i] < 110 && data[i + 1] > 110 && data[i + 1] < 190) ++sky;
  }
  return sky > 40000;
});

const [alone, host, joiner] = [await launchChromium(), await launchChromium(), await launchChromium()];
const query = `?signal=${encodeURIComponent(signal)}`;
await alone.page.goto(url);
await host.page.goto(`${url}${query}#host`);
await host.page.waitForSelector('#online-link', { timeout: 20000 });
await joiner.page.goto(await host.page.getAttribute('#online-link', 'href'));
await joiner.page.waitForFunction(() => / - online, \d+ ms/.test(document.title), null, { timeout: 30000 });
await sleep(4000);
for (const p of [alone.page, host.page, joiner.page]) await click(p);
// Past the intro, to the menu, two players, confirmed: on one keyboard, and shared online.
await Promise.all([
  (async () => {
    await press(alone.page, 'z');
    await press(alone.page, 'z');
    await press(alone.page, 'ArrowDown');
    await press(alone.page, 'z');
  })(),
  (async () => {
    await press(host.page, 'z');
    await press(host.page, 'z');
    await sleep(1500);
    await press(host.page, 'z');
  })(),
  (async () => {
    await sleep(2200);
    await press(joiner.page, 'ArrowDown');
  })(),
]);
await sleep(3000);
const matches = await Promise.all([alone.page, host.page, joiner.page].map(inMatch));
const before = [alone, host, joiner].map((b) => ticks(b.profile));
await sleep(seconds * 1000);
const after = [alone, host, joiner].map((b) => ticks(b.profile));
const hz = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));
const use = after.map((t, i) => (t - before[i]) / hz / seconds);
const titles = await Promise.all([host.page.title(), joiner.page.title()]);
console.log(`in a match: one keyboard ${matches[0]}, host ${matches[1]}, joiner ${matches[2]}`);
console.log(`online captions: '${titles[0]}', '${titles[1]}'`);
console.log(`one keyboard: ${(use[0] * 100).toFixed(1)} % of one core`);
console.log(`online host: ${(use[1] * 100).toFixed(1)} % (ratio ${(use[1] / use[0]).toFixed(2)})`);
console.log(`online joiner: ${(use[2] * 100).toFixed(1)} % (ratio ${(use[2] / use[0]).toFixed(2)})`);
for (const b of [alone, host, joiner]) await b.close();
services.stop();
