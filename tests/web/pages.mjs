// SPDX-License-Identifier: GPL-3.0-or-later
// What the online pages' tests and measurements share: Debian's Chromium started headless on a
// profile of its own, the page's server and the meeting service on free ports, and the processor
// ticks of every thread of one Chromium.
import { createRequire } from 'node:module';
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { skip } from './page_lib.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const { chromium } = createRequire(join(here, 'package.json'))('playwright-core');

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A Chromium on a new profile: { context, page, profile, close }. Throws when it cannot start.
export async function launchChromium(extraArgs = []) {
  const executablePath = execFileSync('sh', ['-c', 'command -v chromium || true'],
    { encoding: 'utf8' }).trim();
  if (!executablePath) throw new Error('no chromium on PATH');
  const profile = mkdtempSync(join(tmpdir(), 'pv-online-'));
  try {
    const context = await chromium.launchPersistentContext(profile, {
      executablePath,
      headless: true,
      viewport: { width: 1000, height: 760 },
      args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync',
        // Host candidates by their addresses: namespaces have no mDNS between them.
        '--disable-features=WebRtcHideLocalIpsWithMdns', ...extraArgs],
      timeout: 30000,
    });
    const page = context.pages()[0] || (await context.newPage());
    const close = async () => {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    };
    return { context, page, profile, close };
  } catch (e) {
    rmSync(profile, { recursive: true, force: true });
    throw e;
  }
}

// A Chromium as launchChromium gives it, or the test's skip (one line, exit 77) where none can
// start.
export async function launchChromiumOrSkip(extraArgs = []) {
  try {
    return await launchChromium(extraArgs);
  } catch (e) {
    return skip(e, () => {});
  }
}

// Starts COMMAND and resolves with the first match of PATTERN's group in its output.
function started(command, args, pattern) {
  const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  const found = new Promise((ok, fail) => {
    child.stdout.on('data', (d) => {
      const m = pattern.exec(String(d));
      if (m) ok(m[1]);
    });
    child.on('exit', () => fail(new Error(`${command} ended`)));
  });
  return [child, found];
}

// The page's server for SITE_DIR and the meeting service, on loopback: { url, signal, stop }.
export async function startServices(site) {
  const root = join(here, '../..');
  const [server, url] = started(join(root, 'scripts/serve-web.sh'), [site, '0'], /on (http:\S+)/);
  const [meetings, signal] = started('node',
    [join(root, 'web/signal/server.mjs'), '--port', '0', '--listen', '127.0.0.1'], /(ws:\S+)/);
  return {
    url: await url,
    signal: await signal,
    stop: () => {
      server.kill();
      meetings.kill();
    },
  };
}

// Processor ticks of every thread of every process whose command line names the profile (the
// browser and its helpers), by the thread's name.
export function threadTicks(profile) {
  const byName = new Map();
  for (const pid of execFileSync('pgrep', ['-f', profile], { encoding: 'utf8' }).split('\n')) {
    if (!pid) continue;
    let tasks = [];
    try {
      tasks = readdirSync(`/proc/${pid}/task`);
    } catch {
      continue;  // it ended meanwhile
    }
    for (const tid of tasks) {
      try {
        const stat = readFileSync(`/proc/${pid}/task/${tid}/stat`, 'utf8');
        const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        byName.set(name, (byName.get(name) || 0) + Number(fields[11]) + Number(fields[12]));
      } catch {
        // it ended meanwhile
      }
    }
  }
  return byName;
}
