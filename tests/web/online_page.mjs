// SPDX-License-Identifier: GPL-3.0-or-later
// One side of an online game between two browsers: Debian's Chromium, headless, opens the
// headless runner's page (web/runner.html) as host (#host) or joiner (#join=CODE), meets the
// other side through the meeting service and plays its script over the data channel; the
// runner's trace goes to OUT, its standard error to OUT.err, and the page's own figures (the
// path, the round trip, the processor time) to OUT.json. Each side runs as its own process, so
// each can be put in a network namespace of its own.
//   node online_page.mjs --page URL --signal WS_URL --role host|join --code-file FILE
//        --script FILE --out FILE [--record FILE] [--timeout SECONDS] [--opened FILE]
//        [--close-after LINES] [-- RUNNER_OPTION...]
// The host writes the invite code into FILE; the joiner waits for it there. --opened FILE is
// written once the data channel is open. Exits 0 when the
// runner ended with 0, 1 otherwise, 77 when Chromium cannot start.
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { launchChromiumOrSkip, sleep } from './pages.mjs';

const args = process.argv.slice(2);
const o = { timeout: 240, extra: [] };
for (let i = 0; i < args.length; ++i) {
  if (args[i] === '--') {
    o.extra = args.slice(i + 1);
    break;
  }
  o[args[i].slice(2).replace(/-(.)/g, (_, c) => c.toUpperCase())] = args[i + 1];
  ++i;
}

const browser = await launchChromiumOrSkip();

let status = 1;
const figures = {};
try {
  const { page } = browser;
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const files = { '/script.txt': readFileSync(o.script, 'utf8') };
  await page.addInitScript((f) => {
    window.pvRunnerFiles = f;
  }, files);
  const runnerArgs = [o.role === 'host' ? '--host' : '--join', ...(o.role === 'host' ? [] : ['meeting']),
    '--script', '/script.txt', ...(o.record ? ['--record', '/recorded.pvr'] : []), ...o.extra];
  const query = new URLSearchParams();
  for (const a of runnerArgs) query.append('arg', a);
  query.set('signal', o.signal);
  if (o.record) query.set('recorded', '/recorded.pvr');
  let hash = '#host';
  if (o.role !== 'host') {
    for (let waited = 0; !existsSync(o.codeFile) || !readFileSync(o.codeFile, 'utf8').trim(); waited += 100) {
      if (waited > 60000) throw new Error('the host named no code');
      await sleep(100);
    }
    hash = `#join=${readFileSync(o.codeFile, 'utf8').trim()}`;
  }
  await page.goto(`${o.page}?${query}${hash}`);
  if (o.role === 'host') {
    await page.waitForFunction(() => Module.pvNet && Module.pvNet.code, null, { timeout: 30000 });
    const code = await page.evaluate(() => Module.pvNet.code);
    writeFileSync(`${o.codeFile}.tmp`, `${code}\n`);
    execFileSync('mv', [`${o.codeFile}.tmp`, o.codeFile]);
  }
  // The page's processor time over the game, from the browser's own count for its processes.
  const session = await page.context().newCDPSession(page);
  await session.send('Performance.enable');
  const cpu = async () => {
    const { metrics } = await session.send('Performance.getMetrics');
    const m = Object.fromEntries(metrics.map((x) => [x.name, x.value]));
    return m.TaskDuration || 0;
  };
  let closed = false;
  const started = Date.now();
  for (;;) {
    const state = await page.evaluate(() => ({
      exit: Module.pvExit,
      net: Module.pvNet ? Module.pvNet.state : '',
      path: Module.pvNet ? Module.pvNet.path : '',
      rtt: Module.pvNet ? Module.pvNet.roundTripMs : 0,
      lines: Module.pvOut.length,
      line: document.getElementById('online') ? document.getElementById('online').textContent : '',
    }));
    if (state.path) {
      figures.path = state.path;
      figures.line = state.line;
      figures.roundTrips = [...(figures.roundTrips || []), state.rtt];
    }
    if (o.opened && state.net === 'open' && !figures.openedAt) {
      figures.openedAt = Date.now();
      writeFileSync(o.opened, 'open\n');
    }
    if (state.exit !== null) break;
    // The channel closed under the game, to see what the game makes of it.
    if (o.closeAfter && !closed && state.lines >= Number(o.closeAfter)) {
      await page.evaluate(() => Module.pvNet.channel.close());
      closed = true;
      figures.closedAt = Date.now();
    }
    if (Date.now() - started > Number(o.timeout) * 1000) throw new Error('the game did not end in time');
    await sleep(250);
  }
  figures.seconds = (Date.now() - started) / 1000;
  figures.taskSeconds = await cpu();
  const result = await page.evaluate(() => ({ out: Module.pvOut, err: Module.pvErr, exit: Module.pvExit,
    recorded: Module.pvRecorded || null }));
  writeFileSync(o.out, result.out.map((l) => `${l}\n`).join(''));
  writeFileSync(`${o.out}.err`, result.err.map((l) => `${l}\n`).join(''));
  if (o.record && result.recorded) writeFileSync(o.record, Buffer.from(result.recorded));
  figures.exit = result.exit;
  figures.errors = errors;
  status = result.exit === 0 ? 0 : 1;
} catch (e) {
  console.log(`FAIL: ${o.role}: ${e.message}`);
  figures.error = e.message;
} finally {
  writeFileSync(`${o.out}.json`, JSON.stringify(figures, null, 1));
  await browser.close();
}
process.exit(status);
