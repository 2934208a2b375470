// SPDX-License-Identifier: GPL-3.0-or-later
// The game's own page online, as two players meet it in Chromium: the host's page shows an
// invite code and a link that carries it; a page given a wrong code says so on a line while the
// host goes on waiting; the page opened from the link plays the host, both captions giving the
// round trip and the pages' lines the path; a channel closed mid-game is an interruption in both
// captions and, after 20 s of it, the end of the online game on both sides.
//   node online_game_test.mjs PAGE_URL SIGNAL_URL WORKDIR
// Exits 0 when all of it holds, 1 with one line per fault, 77 when Chromium cannot start.
import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { launchChromium, sleep } from './pages.mjs';

const [url, signal] = process.argv.slice(2, 4);
const work = resolve(process.argv[4]);
mkdirSync(work, { recursive: true });
const faults = [];
const check = (ok, what) => {
  console.log(`${ok ? 'ok' : 'FAIL'}: ${what}`);
  if (!ok) faults.push(what);
};

const browsers = [];
try {
  for (let i = 0; i < 3; ++i) browsers.push(await launchChromium());
} catch (e) {
  console.log(`skip: Chromium cannot start (${String(e.message).split('\n')[0]})`);
  for (const b of browsers) await b.close();
  process.exit(77);
}

const lineOf = (page) => page.evaluate(() => document.getElementById('online').textContent);
const until = async (what, test, seconds) => {
  for (let waited = 0; waited < seconds * 1000; waited += 250) {
    const v = await what();
    if (test(v)) return v;
    await sleep(250);
  }
  return null;
};
const errors = [];
try {
  const [host, wrong, joiner] = browsers.map((b) => b.page);
  for (const p of [host, wrong, joiner]) p.on('pageerror', (e) => errors.push(e.message));
  const query = `?signal=${encodeURIComponent(signal)}`;
  await host.goto(`${url}${query}#host`);
  await host.waitForSelector('#online-code-shown', { timeout: 20000 });
  const code = await host.textContent('#online-code-shown');
  const link = await host.getAttribute('#online-link', 'href');
  check(/^[A-Z2-9]{6}$/.test(code) && link.endsWith(`#join=${code}`),
    `the host's page shows its code and a link that carries it (${code})`);
  const waiting = await until(() => host.title(), (t) => t.includes(`code ${code}`), 20);
  check(waiting !== null, `the host's game waits for that code ('${waiting}')`);
  await host.screenshot({ path: join(work, 'host-waiting.png') });

  // A wrong code: a line on the page, and the host still waits.
  const bad = code === 'ZZZZZ2' ? 'ZZZZZ3' : 'ZZZZZ2';
  await wrong.goto(`${url}${query}#join=${bad}`);
  const said = await until(() => lineOf(wrong), (t) => t.includes('No game waits'), 15);
  check(said !== null && said.includes(bad), `a wrong code is a line on the page ('${said}')`);
  await sleep(1000);
  check((await host.title()).includes(`code ${code}`), 'the host keeps waiting after the wrong code');

  // The link: the two pages play, with the round trip in the caption and the path on the line.
  await joiner.goto(link);
  const playing = (p) => until(() => p.title(), (t) => / - online, \d+ ms/.test(t), 30);
  const [hostPlaying, joinPlaying] = await Promise.all([playing(host), playing(joiner)]);
  check(hostPlaying !== null && joinPlaying !== null,
    `both games play online ('${hostPlaying}', '${joinPlaying}')`);
  const path = await until(() => lineOf(joiner), (t) => /direct path.*round trip \d+ ms/.test(t), 10);
  check(path !== null, `the joiner's line names the path and the round trip ('${path}')`);
  await sleep(3000);
  await joiner.screenshot({ path: join(work, 'joiner-playing.png') });

  // The channel closes under the game: an interruption, then the end, on both sides.
  await joiner.evaluate(() => Module.pvNet.channel.close());
  const closedAt = Date.now();
  const interrupted = (p) => until(() => p.title(), (t) => t.includes('connection interrupted'), 10);
  const [hostCut, joinCut] = await Promise.all([interrupted(host), interrupted(joiner)]);
  check(hostCut !== null && joinCut !== null, `both captions say the connection is interrupted ('${hostCut}')`);
  const ended = (p) => until(() => p.title(), (t) => t.includes('online ended'), 30);
  const [hostEnd, joinEnd] = await Promise.all([ended(host), ended(joiner)]);
  const after = (Date.now() - closedAt) / 1000;
  check(hostEnd !== null && joinEnd !== null && after >= 19 && after < 30,
    `after 20 s of it both games end (${after.toFixed(1)} s: '${hostEnd}')`);
  check(errors.length === 0, `no script errors${errors.length ? ': ' + errors[0] : ''}`);
} catch (e) {
  check(false, `the test itself: ${e.message}`);
} finally {
  for (const b of browsers) await b.close();
}
process.exit(faults.length === 0 ? 0 : 1);
