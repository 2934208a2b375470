// SPDX-License-Identifier: GPL-3.0-or-later
// Online play between pages: the meeting, and the data channel the game's own network rides
// (src/platform/backends/web/web_net.cpp). A page opened with #host asks the meeting service
// for an invite code and shows it with a link (#join=CODE); a page opened with that link, or
// given the code, meets it there. The service relays the offer, the answer and the candidates
// of one WebRTC data channel, unordered and without retransmits as UDP is, and nothing after:
// once the channel is open the page leaves the service. The game itself, its packets, its state
// check and its rollback are the wasm's, as on the desktop; this script only carries bytes.
// The game's workers load this script too; only the page's own thread does anything here.
if (typeof window !== 'undefined' && typeof document !== 'undefined') {
  Module.arguments = Module.arguments || [];
  const params = new URLSearchParams(location.search);
  const joinMatch = /^#join=([A-Za-z0-9]{6})$/.exec(location.hash);
  const hosting = location.hash === '#host';
  const joinCode = joinMatch ? joinMatch[1].toUpperCase() : '';
  const badJoin = !joinMatch && location.hash.startsWith('#join=');

  // ?signal=ws://HOST:PORT/ names the service; else the build's, else the page's own host.
  const signalUrl = (() => {
    const given = params.get('signal') || Module.pvSignalDefault || '';
    if (/^wss?:\/\/[^\s/?#]+(\/[^\s]*)?$/.test(given)) return given;
    const scheme = location.protocol === 'https:' ? 'wss' : 'ws';
    return `${scheme}://${location.hostname || 'localhost'}:7346/`;
  })();

  // The page's line on online play, under the game's own status line.
  const line = document.createElement('div');
  line.id = 'online';
  line.style.padding = '4px 12px';
  const status = document.getElementById('status');
  if (status && status.parentNode) {
    status.parentNode.insertBefore(line, status.nextSibling);
  } else {
    document.body.appendChild(line);
  }
  const say = (...parts) => line.replaceChildren(...parts);
  // The offer to host or join lives with the page's other choices (the corner's More panel),
  // so it never lies over the court or the touch controls; the line under the status says what
  // became of it.
  const choice = document.createElement('p');
  choice.id = 'online-choice';
  const panel = document.getElementById('panel');
  if (panel) {
    panel.insertBefore(choice, panel.lastElementChild);
  } else {
    line.after(choice);
  }

  // Host or join: each starts the page again with its meeting on the address.
  const offerChoice = (before) => {
    const host = document.createElement('button');
    host.type = 'button';
    host.id = 'online-host';
    host.textContent = 'Host an online game';
    host.onclick = () => {
      location.hash = '#host';
      location.reload();
    };
    const code = document.createElement('input');
    code.id = 'online-code';
    code.size = 8;
    code.maxLength = 6;
    code.placeholder = 'code';
    const join = document.createElement('button');
    join.type = 'button';
    join.id = 'online-join';
    join.textContent = 'Join';
    join.onclick = () => {
      const typed = code.value.trim().toUpperCase();
      if (!/^[A-Z0-9]{6}$/.test(typed)) {
        say(`"${typed}" is no invite code: six letters and digits.`);
        return;
      }
      location.hash = `#join=${typed}`;
      location.reload();
    };
    choice.replaceChildren('Play online: ', host, ' or join with the code ', code, join);
    say(before || '');
  };

  const net = {
    state: 'none',  // none, meeting, open, closed
    path: '',       // 'direct' or 'relay' once the channel is open
    roundTripMs: 0,
    code: '',
    channel: null,
    pc: null,
    met() {
      return this.state === 'meeting' || this.state === 'open' || this.state === 'closed';
    },
    send(bytes) {
      const c = this.channel;
      if (!c || c.readyState !== 'open') return false;
      try {
        c.send(bytes);
        return true;
      } catch (e) {
        return false;
      }
    },
  };
  Module.pvNet = net;

  // A message of the channel into the game's queue.
  const deliver = (data) => {
    if (typeof runtimeInitialized === 'undefined' || !runtimeInitialized) return;
    const bytes = new Uint8Array(data);
    if (bytes.length === 0 || bytes.length > Module._pv_web_net_capacity()) return;
    HEAPU8.set(bytes, Module._pv_web_net_buffer());
    Module._pv_web_net_arrived(bytes.length);
  };

  // Which path the channel took, and its round trip, from the connection's own figures.
  const watchPath = () => {
    const look = async () => {
      if (!net.pc || net.state !== 'open') return;
      const stats = await net.pc.getStats();
      let pair = null;
      stats.forEach((r) => {
        if (r.type === 'transport' && r.selectedCandidatePairId) pair = stats.get(r.selectedCandidatePairId);
      });
      if (!pair) {
        stats.forEach((r) => {
          if (r.type === 'candidate-pair' && r.nominated && r.state === 'succeeded') pair = r;
        });
      }
      if (!pair) return;
      const local = stats.get(pair.localCandidateId) || {};
      const remote = stats.get(pair.remoteCandidateId) || {};
      net.path = local.candidateType === 'relay' || remote.candidateType === 'relay' ? 'relay' : 'direct';
      if (typeof pair.currentRoundTripTime === 'number') {
        net.roundTripMs = Math.round(pair.currentRoundTripTime * 1000);
      }
      say(net.path === 'relay'
        ? 'Online, through the relay server (no direct path could be made)'
        : 'Online, on a direct path to the other player',
      net.roundTripMs ? `, round trip ${net.roundTripMs} ms.` : '.');
    };
    const timer = setInterval(() => {
      if (net.state !== 'open') {
        clearInterval(timer);
        return;
      }
      look().catch(() => {});
    }, 1000);
    look().catch(() => {});
  };

  // The host's code and the link that carries it.
  const showInvite = (before) => {
    const link = document.createElement('a');
    link.id = 'online-link';
    link.href = `${location.origin}${location.pathname}${location.search}#join=${net.code}`;
    link.textContent = link.href;
    say(before, 'Invite code ', Object.assign(document.createElement('b'), {
      id: 'online-code-shown', textContent: net.code }), ': send the other player this link, ', link);
  };

  // The meeting, up to the open channel; `started` lets the game start.
  const meet = (started) => {
    let ws;
    try {
      ws = new WebSocket(signalUrl);
    } catch (e) {
      offerChoice(`The meeting service's address ${signalUrl} is not usable. `);
      started(false);
      return;
    }
    let paired = false;
    let done = false;
    const send = (m) => {
      if (ws.readyState === WebSocket.OPEN) ws.send(JSON.stringify(m));
    };
    const finish = (ok) => {
      if (done) return;
      done = true;
      started(ok);
    };
    const connect = (ice, offerer) => {
      paired = true;
      const pc = new RTCPeerConnection({ iceServers: Array.isArray(ice) ? ice : [] });
      net.pc = pc;
      const channel = pc.createDataChannel('game', { negotiated: true, id: 0, ordered: false,
        maxRetransmits: 0 });
      channel.binaryType = 'arraybuffer';
      net.channel = channel;
      channel.onmessage = (e) => {
        if (e.data instanceof ArrayBuffer) deliver(e.data);
      };
      channel.onopen = () => {
        net.state = 'open';
        say('Online: the other player is here.');
        // Nothing more passes through the service.
        send({ t: 'open' });
        ws.close(1000);
        watchPath();
        finish(true);
      };
      channel.onclose = () => {
        if (net.state === 'open') {
          net.state = 'closed';
          say('The connection to the other player has closed.');
        }
      };
      pc.onicecandidate = (e) => {
        if (e.candidate) send({ t: 'signal', candidate: e.candidate.toJSON() });
      };
      if (offerer) {
        pc.createOffer()
          .then((offer) => pc.setLocalDescription(offer))
          .then(() => send({ t: 'signal', sdp: pc.localDescription.toJSON() }))
          .catch((e) => say(`The connection could not be offered: ${e.message}`));
      }
      // No path at all within the time a meeting may take: the page says so.
      setTimeout(() => {
        if (net.pc === pc && net.state !== 'open') {
          say('No connection to the other player could be made.');
          if (!hosting) finish(false);
        }
      }, 30000);
    };
    const signal = async (m) => {
      const pc = net.pc;
      if (!pc) return;
      try {
        if (m.sdp && typeof m.sdp === 'object') {
          await pc.setRemoteDescription(m.sdp);
          if (m.sdp.type === 'offer') {
            await pc.setLocalDescription(await pc.createAnswer());
            send({ t: 'signal', sdp: pc.localDescription.toJSON() });
          }
        } else if (m.candidate && typeof m.candidate === 'object') {
          await pc.addIceCandidate(m.candidate);
        }
      } catch (e) {
        // A candidate or description the connection cannot use is left out.
      }
    };
    ws.onopen = () => send(hosting ? { t: 'host' } : { t: 'join', code: joinCode });
    ws.onmessage = (e) => {
      let m;
      try {
        m = JSON.parse(e.data);
      } catch (err) {
        return;
      }
      if (!m || typeof m !== 'object') return;
      switch (m.t) {
        case 'code': {
          if (!hosting || net.code || !/^[A-Z0-9]{6}$/.test(m.code)) return;
          net.code = m.code;
          net.ice = m.ice;
          net.state = 'meeting';
          showInvite('');
          Module.arguments.push('--code', m.code);
          finish(true);
          break;
        }
        case 'again':
          // The joiner left before its channel opened: the code waits again.
          if (hosting && net.state !== 'open') {
            if (net.pc) net.pc.close();
            net.pc = null;
            net.channel = null;
            paired = false;
            showInvite('The other player could not connect; still waiting. ');
          }
          break;
        case 'gone':
          if (!hosting && net.state !== 'open') {
            say('The host left before the game could start.');
            finish(false);
          }
          break;
        case 'peer':
          if (hosting && !paired) {
            say('The other player has come; connecting…');
            connect(net.ice, false);
          }
          break;
        case 'joined':
          if (!hosting && !paired) {
            net.state = 'meeting';
            say('Connecting to the host…');
            connect(m.ice, true);
          }
          break;
        case 'signal':
          signal(m);
          break;
        case 'nomeeting':
          offerChoice(`No game waits with the code ${joinCode}: it is wrong or has expired. `);
          finish(false);
          break;
        case 'expired':
          if (net.state !== 'open') say('The invite code has expired: host again for a new one.');
          break;
        case 'refused':
          say(`The meeting service refused: ${String(m.why || '').slice(0, 120)}`);
          finish(false);
          break;
        default:
          break;
      }
    };
    ws.onclose = () => {
      if (!done && !paired) {
        offerChoice(`The meeting service at ${signalUrl} cannot be reached. `);
        finish(false);
      }
    };
  };

  if (hosting || joinCode) {
    const args = Module.arguments;
    // The game's own page: a page has no home router to ask.
    if (hosting && !args.includes('--host')) args.push('--host', '--no-router');
    if (joinCode && !args.includes('--join')) args.push('--join', 'meeting');
    if (joinCode) args.push('--code', joinCode);
    say(hosting ? 'Asking the meeting service for an invite code…' : `Looking for the game ${joinCode}…`);
    Module.preRun = Module.preRun || [];
    Module.preRun.push(() => {
      addRunDependency('puffin-volley-meeting');
      meet((ok) => {
        if (!ok) {
          // The game starts on one keyboard: without a meeting it has nobody to play.
          for (const option of ['--host', '--no-router', '--join', '--code']) {
            const at = args.indexOf(option);
            if (at >= 0) args.splice(at, option === '--join' || option === '--code' ? 2 : 1);
          }
        }
        removeRunDependency('puffin-volley-meeting');
      });
    });
  } else {
    offerChoice(badJoin ? 'That link holds no invite code. ' : '');
  }
}
