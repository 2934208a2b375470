// SPDX-License-Identifier: GPL-3.0-or-later
// What the browser benchmarks share.

// Processor ticks of every thread of every process whose command line names PROFILE (a
// Chromium started on that profile and its helpers), by the thread's name: the tests' own count.
import { sleep, threadTicks } from '../tests/web/pages.mjs';

export const chromiumTicks = threadTicks;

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
