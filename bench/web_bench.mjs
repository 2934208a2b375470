// SPDX-License-Identifier: GPL-3.0-or-later
// What the browser benchmarks share.

// Processor ticks of every thread of every process whose command line names PROFILE (a
// Chromium started on that profile and its helpers), by the thread's name: where the time goes.
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';

export const chromiumTicks = (profile) => {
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
};

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A one-player match on the game's page: the title's intro over, a click for the sound, three
// presses of Z, and the rally's opening.
export const startMatch = async (page) => {
  await sleep(6000);
  const b = await page.locator('#canvas').boundingBox();
  await page.mouse.click(b.x + b.width / 2, b.y + b.height / 2);
  for (let i = 0; i < 3; ++i) {
    await page.keyboard.down('z');
    await sleep(120);
    await page.keyboard.up('z');
    await sleep(900);
  }
  await sleep(2000);
};
