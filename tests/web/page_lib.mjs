// SPDX-License-Identifier: GPL-3.0-or-later
// What the browser tests share: one line per check with the faults kept, the page's server
// (scripts/serve-web.sh) on a free port, and how Chromium starts.
import { execFileSync, spawn } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));

export const faults = [];
export const check = (ok, what) => {
  console.log(`${ok ? 'ok' : 'FAIL'}: ${what}`);
  if (!ok) faults.push(what);
};
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Serves SITE, on a free port or on PORT to come back where it was; resolves to the server's
// process, the address it names, and `stop` that resolves once it has ended.
export const serve = async (site, port = 0) => {
  const server = spawn(join(here, '../../scripts/serve-web.sh'), [site, String(port)], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const url = await new Promise((resolveUrl, reject) => {
    server.stdout.on('data', (d) => {
      const m = /on (http:\S+)/.exec(String(d));
      if (m) resolveUrl(m[1]);
    });
    server.on('exit', () => reject(new Error('the server did not start')));
  });
  const stop = () => new Promise((done) => {
    if (server.exitCode !== null) return done();
    server.once('exit', done);
    server.kill();
  });
  return { server, url, stop };
};

// Debian's Chromium on PATH ('' without one), headless and without its background traffic.
export const chromiumPath = () => {
  try {
    return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  } catch {
    return '';
  }
};
export const chromiumOptions = {
  headless: true,
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
  timeout: 30000,
};
// Chromium would not start: one line saying why, `cleanup`, and the skip code.
export const skip = (e, cleanup) => {
  console.log(`skip: Chromium cannot start (${String(e.message).split('\n')[0]})`);
  cleanup();
  process.exit(77);
};
