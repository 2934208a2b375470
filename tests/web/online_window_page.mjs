// SPDX-License-Identifier: GPL-3.0-or-later
// The page's side of desktop_window_test.sh: the game's page in Chromium hosts (writing its code
// into CODE_FILE) or joins the code in CODE_FILE, waits until its caption gives the online round
// trip, prints the caption, and keeps playing HOLD seconds more.
//   node online_window_page.mjs host|join PAGE_URL SIGNAL_URL CODE_FILE HOLD
// Exits 0 once online, 1 when not within 60 s, 77 when Chromium cannot start.
import { existsSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import { launchChromiumOrSkip, sleep } from './pages.mjs';

const [role, url, signal, codeFile, hold] = process.argv.slice(2);
const browser = await launchChromiumOrSkip();
let status = 1;
try {
  const { page } = browser;
  const query = `?signal=${encodeURIComponent(signal)}`;
  if (role === 'host') {
    await page.goto(`${url}${query}#host`);
    await page.waitForSelector('#online-code-shown', { timeout: 20000 });
    writeFileSync(`${codeFile}.tmp`, `${await page.textContent('#online-code-shown')}\n`);
    renameSync(`${codeFile}.tmp`, codeFile);
  } else {
    for (let waited = 0; !existsSync(codeFile); waited += 100) {
      if (waited > 30000) throw new Error('no code to join');
      await sleep(100);
    }
    await page.goto(`${url}${query}#join=${readFileSync(codeFile, 'utf8').trim()}`);
  }
  await page.waitForFunction(() => / - online, \d+ ms/.test(document.title), null, { timeout: 60000 });
  console.log(`page: ${await page.title()}`);
  await sleep(Number(hold) * 1000);
  status = 0;
} catch (e) {
  console.log(`FAIL: the page as ${role}: ${e.message}`);
} finally {
  await browser.close();
}
process.exit(status);
