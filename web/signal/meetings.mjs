// SPDX-License-Identifier: GPL-3.0-or-later
// The meeting service: where two pages of the game find each other. A host asks for a meeting
// and gets its invite code; a joiner gives the code and the two are bound to it, the code used
// up. Between those two ends, and only them, it relays the offer, the answer and the ICE
// candidates of one data channel, and nothing after: the pages leave once their channel is open.
// It hands each end STUN and TURN addresses, with TURN credentials that run out (the TURN
// server's REST-API scheme: an expiry time and an HMAC of it under a secret shared with the TURN
// server), so no lasting password reaches a page. It holds nothing beyond a meeting: a lost
// service costs only the meetings under way.
import { WebSocketServer } from 'ws';
import { createHmac, randomBytes, randomInt } from 'node:crypto';

// The game's own invite-code letters: no 0/O or 1/I.
export const CODE_LETTERS = 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789';
const CODE = /^[A-HJ-NP-Z2-9]{6}$/;

export const defaultLimits = {
  maxMessageBytes: 8192,         // a description is about 1 KB; ws closes on a longer message
  messagesPerSecond: 40,         // each connection's steady rate, past its burst
  burst: 120,
  messagesPerConnection: 400,    // an honest end sends one description and a few dozen candidates
  connectionsPerAddress: 16,
  connections: 20000,
  wrongCodesPerAddressPerMinute: 10,
  // All senders together: ten minutes of this against one waiting code is 1,000 of the
  // 32^6 (about a billion) codes, under one chance in a million.
  wrongCodesPerMinute: 100,
  meetingMs: 10 * 60 * 1000,     // a code waits this long for its joiner
  pairingMs: 60 * 1000,          // the two ends have this long to open their channel
  quietMs: 15 * 1000,            // a connection that says nothing this long is closed
  turnCredentialSeconds: 6 * 3600,  // long enough for a long game: each TURN refresh checks it
};

// `options`: port, listen (address), stun and turn ("HOST:PORT", either may be absent),
// turnSecret, limits (any of defaultLimits), log (a function of one line).
export function startMeetings(options) {
  const limits = { ...defaultLimits, ...(options.limits || {}) };
  const log = options.log || (() => {});
  const meetings = new Map();  // code -> meeting, while it waits for its joiner
  const live = new Set();  // the codes of every meeting not yet over, waiting or joined
  const perAddress = new Map();  // address -> open connections
  const wrongByAddress = new Map();  // address -> times of wrong codes in the last minute
  let wrongAll = [];
  const counts = { meetings: 0, paired: 0, wrongCodes: 0, refused: 0 };

  const server = new WebSocketServer({
    port: options.port,
    host: options.listen,
    maxPayload: limits.maxMessageBytes,
    perMessageDeflate: false,
    clientTracking: true,
  });

  const iceServers = () => {
    const servers = [];
    if (options.stun) servers.push({ urls: `stun:${options.stun}` });
    if (options.turn && options.turnSecret) {
      const expires = Math.floor(Date.now() / 1000) + limits.turnCredentialSeconds;
      const username = `${expires}:pv${randomBytes(6).toString('hex')}`;
      const credential = createHmac('sha1', options.turnSecret).update(username).digest('base64');
      servers.push({ urls: [`turn:${options.turn}?transport=udp`, `turn:${options.turn}?transport=tcp`],
        username, credential });
    }
    return servers;
  };

  const newCode = () => {
    for (;;) {
      let code = '';
      for (let i = 0; i < 6; ++i) code += CODE_LETTERS[randomInt(CODE_LETTERS.length)];
      if (!live.has(code)) return code;
    }
  };

  const recent = (times, now) => times.filter((t) => now - t < 60000);

  // True when this address, or everyone together, has given too many wrong codes of late.
  const guessingTooFast = (address, now) => {
    wrongAll = recent(wrongAll, now);
    const mine = recent(wrongByAddress.get(address) || [], now);
    if (mine.length) wrongByAddress.set(address, mine);
    else wrongByAddress.delete(address);
    return mine.length >= limits.wrongCodesPerAddressPerMinute || wrongAll.length >= limits.wrongCodesPerMinute;
  };

  const tell = (ws, message) => {
    if (ws.readyState === ws.OPEN) ws.send(JSON.stringify(message));
  };
  const refuse = (ws, why) => {
    counts.refused += 1;
    tell(ws, { t: 'refused', why });
    ws.close(1008, why.slice(0, 100));
  };

  const endMeeting = (meeting) => {
    if (meeting.ended) return;
    meeting.ended = true;
    clearTimeout(meeting.timer);
    if (meetings.get(meeting.code) === meeting) meetings.delete(meeting.code);
    live.delete(meeting.code);
  };

  // The host waits for its code: from the start, and again when a joiner left before its
  // channel opened.
  const listMeeting = (meeting) => {
    meeting.join = null;
    meeting.opened = { host: false, join: false };
    meetings.set(meeting.code, meeting);
    clearTimeout(meeting.timer);
    meeting.timer = setTimeout(() => {
      if (!meeting.join) {
        tell(meeting.host, { t: 'expired' });
        endMeeting(meeting);
        meeting.host.close(1000);
      }
    }, limits.meetingMs);
  };

  // A description or candidate as a page's connection gives it, rebuilt from the fields it may
  // have: nothing else passes from one end to the other.
  const cleanSignal = (m, role) => {
    if (m.sdp !== undefined) {
      const s = m.sdp;
      const type = role === 'join' ? 'offer' : 'answer';
      if (!s || typeof s !== 'object' || s.type !== type || typeof s.sdp !== 'string' || s.sdp.length > 6000) {
        return null;
      }
      return { t: 'signal', sdp: { type, sdp: s.sdp } };
    }
    const c = m.candidate;
    if (!c || typeof c !== 'object' || typeof c.candidate !== 'string' || c.candidate.length > 512) return null;
    const out = { candidate: c.candidate };
    if (typeof c.sdpMid === 'string' && c.sdpMid.length <= 32) out.sdpMid = c.sdpMid;
    if (Number.isInteger(c.sdpMLineIndex) && c.sdpMLineIndex >= 0 && c.sdpMLineIndex < 16) {
      out.sdpMLineIndex = c.sdpMLineIndex;
    }
    if (out.sdpMid === undefined && out.sdpMLineIndex === undefined) return null;
    if (typeof c.usernameFragment === 'string' && c.usernameFragment.length <= 64) {
      out.usernameFragment = c.usernameFragment;
    }
    return { t: 'signal', candidate: out };
  };

  const handle = (ws, m) => {
    const now = Date.now();
    if (!m || typeof m !== 'object' || Array.isArray(m) || typeof m.t !== 'string') {
      refuse(ws, 'not a message of the meeting service');
      return;
    }
    if (m.t === 'host' && !ws.role) {
      if (meetings.size >= limits.connections) {
        refuse(ws, 'too many meetings at once; try again later');
        return;
      }
      const meeting = { code: newCode(), host: ws, join: null, ended: false, timer: null };
      ws.role = 'host';
      ws.meeting = meeting;
      live.add(meeting.code);
      listMeeting(meeting);
      counts.meetings += 1;
      tell(ws, { t: 'code', code: meeting.code, ice: iceServers() });
      return;
    }
    if (m.t === 'join' && !ws.role) {
      ws.role = 'join';
      if (guessingTooFast(ws.address, now)) {
        refuse(ws, 'too many wrong codes of late; wait a minute');
        return;
      }
      const meeting = typeof m.code === 'string' && CODE.test(m.code) ? meetings.get(m.code) : undefined;
      if (!meeting || meeting.join || meeting.ended) {
        counts.wrongCodes += 1;
        wrongAll.push(now);
        wrongByAddress.set(ws.address, [...(wrongByAddress.get(ws.address) || []), now]);
        tell(ws, { t: 'nomeeting' });
        ws.close(1000);
        return;
      }
      // Bound: the code is used up, and only these two ends speak through the meeting.
      meetings.delete(meeting.code);
      meeting.join = ws;
      ws.meeting = meeting;
      counts.paired += 1;
      clearTimeout(meeting.timer);
      meeting.timer = setTimeout(() => {
        endMeeting(meeting);
        meeting.host.close(1000);
        ws.close(1000);
      }, limits.pairingMs);
      tell(ws, { t: 'joined', ice: iceServers() });
      tell(meeting.host, { t: 'peer' });
      return;
    }
    // An end whose channel is open says so before it leaves.
    if (m.t === 'open' && ws.meeting && ws.meeting.join && !ws.meeting.ended) {
      ws.meeting.opened[ws.role] = true;
      return;
    }
    if (m.t === 'signal' && ws.meeting && ws.meeting.join && !ws.meeting.ended) {
      const signal = cleanSignal(m, ws.role);
      if (!signal) {
        refuse(ws, 'a description or candidate that is none');
        return;
      }
      tell(ws.role === 'host' ? ws.meeting.join : ws.meeting.host, signal);
      return;
    }
    refuse(ws, `"${String(m.t).slice(0, 20)}" does not belong here`);
  };

  server.on('connection', (ws, request) => {
    const address = request.socket.remoteAddress || '?';
    const open = perAddress.get(address) || 0;
    if (open >= limits.connectionsPerAddress || server.clients.size > limits.connections) {
      counts.refused += 1;
      ws.close(1013, 'too many connections');
      return;
    }
    perAddress.set(address, open + 1);
    ws.address = address;
    ws.tokens = limits.burst;
    ws.tokensAt = Date.now();
    ws.messages = 0;
    let quiet = setTimeout(() => ws.close(1000), limits.quietMs);
    ws.on('message', (data, isBinary) => {
      const now = Date.now();
      ws.tokens = Math.min(limits.burst, ws.tokens + ((now - ws.tokensAt) / 1000) * limits.messagesPerSecond);
      ws.tokensAt = now;
      ws.tokens -= 1;
      ws.messages += 1;
      if (ws.tokens < 0 || ws.messages > limits.messagesPerConnection) {
        refuse(ws, 'too many messages');
        return;
      }
      if (isBinary) {
        refuse(ws, 'not a message of the meeting service');
        return;
      }
      let m;
      try {
        m = JSON.parse(data.toString('utf8'));
      } catch {
        refuse(ws, 'not a message of the meeting service');
        return;
      }
      clearTimeout(quiet);
      // A host waits quietly for its joiner; anyone else must get on with it.
      if (ws.role !== 'host') quiet = setTimeout(() => ws.close(1000), limits.quietMs);
      handle(ws, m);
    });
    ws.on('error', () => {});
    ws.on('close', () => {
      clearTimeout(quiet);
      const left = (perAddress.get(address) || 1) - 1;
      if (left > 0) perAddress.set(address, left);
      else perAddress.delete(address);
      const meeting = ws.meeting;
      if (!meeting) return;
      if (meeting.ended) return;
      if (ws === meeting.host) {
        // The host went: before anyone came, or with a joiner still connecting. A host whose
        // channel opened went because it is done: the joiner's end opens a moment later.
        if (meeting.join && !meeting.opened.join && !meeting.opened.host) {
          tell(meeting.join, { t: 'gone' });
        }
        if (!meeting.join || meeting.join.readyState !== meeting.join.OPEN || !meeting.opened.host) {
          endMeeting(meeting);
        }
      } else if (ws === meeting.join) {
        if (!meeting.opened.join && !meeting.opened.host && meeting.host.readyState === meeting.host.OPEN) {
          // The joiner went before its channel opened: the host waits for its code again.
          listMeeting(meeting);
          tell(meeting.host, { t: 'again' });
        } else if (meeting.host.readyState !== meeting.host.OPEN) {
          endMeeting(meeting);
        }
      }
    });
  });

  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.once('listening', () => {
      const a = server.address();
      log(`meetings on ws://${a.family === 'IPv6' ? `[${a.address}]` : a.address}:${a.port}/`);
      resolve({
        port: a.port,
        counts,
        waiting: () => meetings.size,
        close: () => new Promise((done) => {
          for (const c of server.clients) c.terminate();
          server.close(() => done());
        }),
      });
    });
  });
}
