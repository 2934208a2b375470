// SPDX-License-Identifier: GPL-3.0-or-later
// Drives bench/webrtc_desktop_probe.py against the game's page in Chromium: the page hosts, the
// probe (GStreamer's webrtcbin) joins its meeting through the meeting service, and each sends
// the other one message over the data channel. Prints the probe's lines and the page's.
//   node bench/webrtc_desktop_probe.mjs [SITE_DIR]
import { spawn } from 'node:child_process';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium, sleep, startServices } from '../tests/web/pages.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const site = resolve(process.argv[2] || join(here, '../build/web/site'));
const services = await startServices(site);
const { url, signal } = services;
const browser = await launchChromium();
const { page } = browser;
await page.goto(`${url}?signal=${encodeURIComponent(signal)}#host`);
await page.waitForSelector('#online-code-shown', { timeout: 20000 });
const code = await page.textContent('#online-code-shown');
const probe = spawn('/usr/bin/python3', [join(here, 'webrtc_desktop_probe.py'), signal, code],
  { stdio: ['ignore', 'inherit', 'inherit'] });
let open = false;
for (let waited = 0; waited < 20000 && !open; waited += 250) {
  open = await page.evaluate(() => Module.pvNet.state === 'open');
  await sleep(250);
}
console.log(`page: channel ${open ? 'open' : 'never opened'}`);
if (open) {
  await sleep(1500);
  console.log(`page: ${await page.textContent('#online')}`);
  await page.evaluate(() => Module.pvNet.send(new TextEncoder().encode('page: hello from Chromium')));
}
await new Promise((r) => {
  probe.on('exit', r);
  setTimeout(r, 15000);
});
await browser.close();
services.stop();
probe.kill();
