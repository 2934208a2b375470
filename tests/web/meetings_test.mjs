// SPDX-License-Identifier: GPL-3.0-or-later
// The meeting service against what a hostile page can send it: junk, binary, huge messages and
// floods are refused and the service goes on meeting others; a meeting is bound to its code and
// its two ends (a third page with the code is turned away and hears nothing of it, descriptions
// go only the way they belong and only with their own fields); wrong codes are limited per
// sender and in total; a waiting code runs out, and comes back to its host when a joiner leaves
// before its channel opened; the TURN credentials are the REST-API scheme's.
//   node meetings_test.mjs
import { createHmac } from 'node:crypto';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const signal = join(here, '../../web/signal');
const { startMeetings } = await import(join(signal, 'meetings.mjs'));
const WebSocket = createRequire(join(signal, 'package.json'))('ws');

const faults = [];
const check = (ok, what) => {
  console.log(`${ok ? 'ok' : 'FAIL'}: ${what}`);
  if (!ok) faults.push(what);
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A client that keeps what it heard and how it was closed.
const client = (port) =>
  new Promise((resolve, reject) => {
    const ws = new WebSocket(`ws://127.0.0.1:${port}/`);
    const c = { ws, heard: [], closed: null };
    ws.on('message', (d) => {
      try {
        c.heard.push(JSON.parse(String(d)));
      } catch {
        c.heard.push({ t: 'unreadable' });
      }
    });
    ws.on('close', (code) => {
      c.closed = code;
    });
    ws.on('error', () => {});
    ws.on('open', () => resolve(c));
    ws.on('unexpected-response', () => reject(new Error('refused at the handshake')));
    c.send = (m) => ws.send(typeof m === 'string' || Buffer.isBuffer(m) ? m : JSON.stringify(m));
    c.next = async (t, ms = 2000) => {
      for (let waited = 0; waited < ms; waited += 20) {
        const found = c.heard.find((m) => m.t === t);
        if (found) return found;
        await sleep(20);
      }
      return null;
    };
    c.gone = async (ms = 2000) => {
      for (let waited = 0; waited < ms && c.closed === null; waited += 20) await sleep(20);
      return c.closed !== null;
    };
  });

// A meeting made and joined: [host, joiner, code].
const meet = async (port) => {
  const host = await client(port);
  host.send({ t: 'host' });
  const { code } = (await host.next('code')) || {};
  const joiner = await client(port);
  joiner.send({ t: 'join', code });
  await joiner.next('joined');
  await host.next('peer');
  return [host, joiner, code];
};

const service = await startMeetings({ port: 0, listen: '127.0.0.1', stun: '198.51.100.1:3478',
  turn: '198.51.100.1:3478', turnSecret: 'test-secret' });
const port = service.port;
try {
  // Junk of every kind: refused, closed, and the service still meets the next page.
  const junk = [
    ['text that is no JSON', 'not json {'],
    ['JSON that is no message', '[1,2,3]'],
    ['a message of no kind', { t: 'shout' }],
    ['binary', Buffer.from([0, 1, 2, 3])],
    ['a signal with no meeting', { t: 'signal', sdp: { type: 'offer', sdp: 'v=0' } }],
  ];
  for (const [what, message] of junk) {
    const c = await client(port);
    c.send(message);
    check((await c.next('refused')) !== null && (await c.gone()), `${what}: refused and closed`);
  }
  const huge = await client(port);
  huge.send(JSON.stringify({ t: 'host', pad: 'x'.repeat(200000) }));
  check((await huge.gone()) && huge.closed === 1009, `a 200 KB message: closed (${huge.closed})`);
  // A joined end that floods its host with candidates is cut off after its burst.
  const [floodHost, flood] = await meet(port);
  for (let i = 0; i < 600; ++i) flood.send({ t: 'signal', candidate: { candidate: 'x', sdpMid: '0' } });
  const floodRefusal = await flood.next('refused', 3000);
  await sleep(300);
  const relayed = floodHost.heard.filter((m) => m.t === 'signal').length;
  check(floodRefusal && /too many/.test(floodRefusal.why) && (await flood.gone()) && relayed < 200,
    `a flood: refused and closed (${relayed} of 600 relayed)`);
  floodHost.ws.close();
  await floodHost.gone();
  await sleep(100);
  check(service.waiting() === 0, `the refused pages left no meeting behind (${service.waiting()})`);

  // A meeting, its code and its two ends.
  const [host, joiner, code] = await meet(port);
  check(/^[A-HJ-NP-Z2-9]{6}$/.test(code), `the host is given an invite code (${code})`);
  const third = await client(port);
  third.send({ t: 'join', code });
  check((await third.next('nomeeting')) !== null && (await third.gone()),
    'a third page with the same code is turned away');
  joiner.send({ t: 'signal', sdp: { type: 'offer', sdp: 'v=0 offer', extra: 'evil' }, to: 'all' });
  const offer = await host.next('signal');
  check(offer && offer.sdp.sdp === 'v=0 offer' && Object.keys(offer).join() === 't,sdp' &&
    Object.keys(offer.sdp).join() === 'type,sdp', 'the offer reaches the host with its own fields only');
  host.send({ t: 'signal', candidate: { candidate: 'candidate:1 1 udp 1 10.0.0.1 5000 typ host',
    sdpMid: '0', sdpMLineIndex: 0, script: '<b>' } });
  const candidate = await joiner.next('signal');
  check(candidate && candidate.candidate.script === undefined && candidate.candidate.sdpMid === '0',
    'a candidate reaches the joiner with its own fields only');
  check(!third.heard.some((m) => m.t === 'signal'), 'the third page heard nothing of the meeting');
  // The host answers and the joiner offers; neither may take the other's part.
  host.send({ t: 'signal', sdp: { type: 'offer', sdp: 'v=0 forged' } });
  check((await host.next('refused')) !== null, 'the host may not offer');
  check(!joiner.heard.some((m) => m.sdp && m.sdp.sdp === 'v=0 forged'), 'the forged offer went nowhere');
  joiner.ws.close();
  // A second host is another meeting with another code.
  const [host2, joiner2, code2] = await meet(port);
  check(code2 && code2 !== code, 'the next meeting has a code of its own');
  host2.ws.close();
  joiner2.ws.close();

  // The TURN credentials: an expiry some hours ahead and the secret's HMAC of the name.
  const ice = ((await joiner.next('joined')) || {}).ice || [];
  const turn = ice.find((s) => s.username);
  const expires = turn ? Number(turn.username.split(':')[0]) : 0;
  const ahead = expires - Date.now() / 1000;
  check(turn && ahead > 3600 && ahead < 86400 &&
    turn.credential === createHmac('sha1', 'test-secret').update(turn.username).digest('base64') &&
    turn.urls.some((u) => u.startsWith('turn:198.51.100.1:3478')) &&
    ice.some((s) => s.urls === 'stun:198.51.100.1:3478'),
  `STUN and time-limited TURN credentials (${Math.round(ahead / 3600)} h)`);
  check(!JSON.stringify(ice).includes('test-secret'), 'the secret itself never reaches a page');
} finally {
  await service.close();
}

// A joiner that leaves before its channel opens gives the host its code back; one that opened
// it uses the code up for good, and a host that leaves first is told to its joiner.
{
  const again = await startMeetings({ port: 0, listen: '127.0.0.1' });
  const [host, quitter, code] = await meet(again.port);
  quitter.ws.close();
  check((await host.next('again')) !== null && again.waiting() === 1,
    'a joiner gone before its channel opened: the host waits for its code again');
  const second = await client(again.port);
  second.send({ t: 'join', code });
  check((await second.next('joined')) !== null, 'the next joiner with the code meets the host');
  // The host's channel opens first and it leaves: its joiner, whose channel opens a moment
  // later, is not told the host has gone.
  host.send({ t: 'open' });
  host.ws.close();
  await host.gone();
  await sleep(200);
  check(!second.heard.some((m) => m.t === 'gone'), 'a host that left with its channel open is no host gone');
  second.send({ t: 'open' });
  second.ws.close();
  await sleep(200);
  const late = await client(again.port);
  late.send({ t: 'join', code });
  check((await late.next('nomeeting')) !== null && again.waiting() === 0,
    'once both ends had their channel, the code finds nothing');
  const [host2, joiner2] = await meet(again.port);
  host2.ws.close();
  check((await joiner2.next('gone')) !== null, 'a host gone mid-meeting is told to its joiner');
  await again.close();
}

// Guessing: ten wrong codes a minute from one sender, a hundred from all, then refusals; the
// right code is then refused too until the minute has passed, so guessing cannot go faster.
{
  const guard = await startMeetings({ port: 0, listen: '127.0.0.1' });
  const host = await client(guard.port);
  host.send({ t: 'host' });
  const { code } = (await host.next('code')) || {};
  const answers = [];
  for (let i = 0; i < 12; ++i) {
    const c = await client(guard.port);
    const wrong = `ZZZZZ${'23456789ABCD'[i]}`;
    c.send({ t: 'join', code: wrong === code ? 'YYYYYY' : wrong });
    answers.push((await c.next('nomeeting', 500)) ? 'no' : (await c.next('refused', 500)) ? 'refused' : '?');
  }
  check(answers.slice(0, 10).every((a) => a === 'no') && answers.slice(10).every((a) => a === 'refused'),
    `ten wrong codes are told so, then the sender is refused (${answers.join(' ')})`);
  const right = await client(guard.port);
  right.send({ t: 'join', code });
  check((await right.next('refused')) !== null, 'the right code from that sender waits out the minute too');
  check(host.closed === null && guard.waiting() === 1, 'the host keeps waiting through the guesses');
  await guard.close();
}

// A waiting code runs out: its host is told, and the code finds nothing after.
{
  const brief = await startMeetings({ port: 0, listen: '127.0.0.1', limits: { meetingMs: 300 } });
  const host = await client(brief.port);
  host.send({ t: 'host' });
  const { code } = (await host.next('code')) || {};
  check((await host.next('expired', 2000)) !== null, 'a code that waited too long has expired');
  const late = await client(brief.port);
  late.send({ t: 'join', code });
  check((await late.next('nomeeting')) !== null, 'an expired code finds no meeting');
  await brief.close();
}

process.exit(faults.length === 0 ? 0 : 1);
