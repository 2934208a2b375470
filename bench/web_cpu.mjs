// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's half of bench/web_cpu.sh: prints the processor seconds per second that every
// Chromium process used over SECONDS of a one-player match with the tune, then the threads that
// spent the most.
//   node web_cpu.mjs SITE_DIR SECONDS
import { spawn, execFileSync } from 'node:child_process';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium, sleep, threadTicks } from '../tests/web/pages.mjs';
import { startMatch } from './web_bench.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const site = resolve(process.argv[2]);
const seconds = Number(process.argv[3] || 20);

const server = spawn(join(here, '../scripts/serve-web.sh'), [site, '0'], {
  stdio: ['ignore', 'pipe', 'inherit'],
});
const url = await new Promise((ok) => {
  server.stdout.on('data', (d) => {
    const m = /on (http:\S+)/.exec(String(d));
    if (m) ok(m[1]);
  });
});
const browser = await launchChromium();
// Every thread of the browser and its helpers, by name: where the time goes.
const ticks = () => threadTicks(browser.profile);
const total = (m) => [...m.values()].reduce((s, v) => s + v, 0);

const { page } = browser;
await page.goto(url);
await startMatch(page);
const before = ticks();
await sleep(seconds * 1000);
const after = ticks();
const hz = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));
const spent = [...after].map(([name, t]) => [name, t - (before.get(name) || 0)])
  .filter(([, t]) => t > 0).sort((a, b) => b[1] - a[1]);
console.log(((total(after) - total(before)) / hz / seconds).toFixed(3));
for (const [name, t] of spent.slice(0, 6)) {
  console.log(`  ${name}: ${((t / hz / seconds) * 100).toFixed(1)} % of one core`);
}
await browser.close();
server.kill();
