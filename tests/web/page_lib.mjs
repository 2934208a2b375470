// SPDX-License-Identifier: GPL-3.0-or-later
// What the browser tests share: one line per check with the faults kept, and the page's server
// (scripts/serve-web.sh) on a free port.
import { spawn } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));

export const faults = [];
export const check = (ok, what) => {
  console.log(`${ok ? 'ok' : 'FAIL'}: ${what}`);
  if (!ok) faults.push(what);
};
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Serves SITE; resolves to the server's process and the address it names.
export const serve = async (site) => {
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
  return { server, url };
};
