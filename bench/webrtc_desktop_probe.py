#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Can Debian's packaged WebRTC stack (GStreamer's webrtcbin with libnice) stand in for the
# desktop's datagram socket against a page? A measurement, not part of the game: it joins a
# host page's meeting through the meeting service as the page's joiner does (offer, candidates,
# the same unordered data channel without retransmits, negotiated as id 0), then sends one
# message, prints what comes back, and says how long the channel took and what the stack cost
# the process in memory and start-up.
#   /usr/bin/python3 bench/webrtc_desktop_probe.py (Debian's, with python3-gi) SIGNAL_URL CODE
# bench/webrtc_desktop_probe.mjs drives it against a Chromium page. Its packages are not among
# the test's (111 more here, 154 MB): apt-get install gstreamer1.0-plugins-bad gstreamer1.0-nice
# python3-gi gir1.2-gst-plugins-bad-1.0 python3-websockets.
import asyncio
import json
import sys
import threading
import time


def rss_kb():
    with open('/proc/self/status', encoding='ascii') as status:
        for line in status:
            if line.startswith('VmRSS:'):
                return int(line.split()[1])
    return 0


started = time.monotonic()
rss_before = rss_kb()
try:
    import gi  # noqa: E402  (after the baseline on purpose)
except ImportError:
    print('probe: no python3-gi (apt-get install python3-gi gir1.2-gst-plugins-bad-1.0 '
          'gstreamer1.0-plugins-bad gstreamer1.0-nice python3-websockets)', flush=True)
    sys.exit(1)

gi.require_version('Gst', '1.0')
gi.require_version('GstWebRTC', '1.0')
gi.require_version('GstSdp', '1.0')
from gi.repository import GLib, Gst, GstSdp, GstWebRTC  # noqa: E402
import websockets  # noqa: E402

signal_url, code = sys.argv[1], sys.argv[2]
Gst.init(None)
pipeline = Gst.Pipeline.new('probe')
webrtc = Gst.ElementFactory.make('webrtcbin', 'webrtc')
if webrtc is None:
    print('probe: no webrtcbin (gstreamer1.0-plugins-bad, gstreamer1.0-nice)', flush=True)
    sys.exit(1)
webrtc.set_property('bundle-policy', GstWebRTC.WebRTCBundlePolicy.MAX_BUNDLE)
pipeline.add(webrtc)
pipeline.set_state(Gst.State.PLAYING)
stack_ready = time.monotonic()
rss_stack = rss_kb()
print(f'probe: GStreamer and webrtcbin up in {1000 * (stack_ready - started):.0f} ms, '
      f'{(rss_stack - rss_before) / 1024:.1f} MB more resident', flush=True)

loop = GLib.MainLoop()
outgoing = None  # the websocket thread's queue
ws_loop = asyncio.new_event_loop()
channel_holder = {}


def send(message):
    asyncio.run_coroutine_threadsafe(outgoing.put(json.dumps(message)), ws_loop)


def on_candidate(_element, mline, candidate):
    send({'t': 'signal', 'candidate': {'candidate': candidate, 'sdpMLineIndex': mline}})


def on_offer(promise, _element, _data):
    promise.wait()
    # The reply owns the offer: it is kept while the offer is read.
    reply = promise.get_reply()
    offer = reply.get_value('offer')
    text = offer.sdp.as_text()
    done = Gst.Promise.new()
    webrtc.emit('set-local-description', offer, done)
    done.interrupt()
    send({'t': 'signal', 'sdp': {'type': 'offer', 'sdp': text}})
    del reply


def on_open(channel):
    opened = time.monotonic()
    print(f'probe: channel open {1000 * (opened - met_at[0]):.0f} ms after the meeting, '
          f'{(rss_kb() - rss_before) / 1024:.1f} MB more resident than before GStreamer',
          flush=True)
    channel.send_data(GLib.Bytes.new(b'probe: hello from webrtcbin'))


def on_data(_channel, data):
    print(f'probe: received {len(data.get_data())} bytes: {data.get_data()[:40]!r}', flush=True)
    GLib.timeout_add(200, loop.quit)


met_at = [0.0]


def connect(_ice):
    met_at[0] = time.monotonic()
    options = Gst.Structure.new_from_string(
        'application/data-channel, ordered=(boolean)false, max-retransmits=(int)0, '
        'negotiated=(boolean)true, id=(int)0')
    channel = webrtc.emit('create-data-channel', 'game', options)
    channel_holder['channel'] = channel
    channel.connect('on-open', on_open)
    channel.connect('on-message-data', on_data)
    ordered = channel.get_property('ordered')
    retransmits = channel.get_property('max-retransmits')
    print(f'probe: data channel ordered={ordered} max-retransmits={retransmits}', flush=True)
    promise = Gst.Promise.new_with_change_func(on_offer, webrtc, None)
    webrtc.emit('create-offer', None, promise)


def on_signal(message):
    if message.get('t') == 'joined':
        connect(message.get('ice'))
    elif message.get('t') == 'signal' and 'sdp' in message:
        _, sdp = GstSdp.SDPMessage.new()
        GstSdp.sdp_message_parse_buffer(message['sdp']['sdp'].encode(), sdp)
        answer = GstWebRTC.WebRTCSessionDescription.new(GstWebRTC.WebRTCSDPType.ANSWER, sdp)
        promise = Gst.Promise.new()
        webrtc.emit('set-remote-description', answer, promise)
        promise.interrupt()
    elif message.get('t') == 'signal' and 'candidate' in message:
        c = message['candidate']
        webrtc.emit('add-ice-candidate', c.get('sdpMLineIndex', 0), c['candidate'])
    elif message.get('t') in ('nomeeting', 'refused'):
        print(f'probe: the service said {message}', flush=True)
        loop.quit()
    return False


webrtc.connect('on-ice-candidate', on_candidate)


async def talk():
    global outgoing
    outgoing = asyncio.Queue()
    async with websockets.connect(signal_url) as ws:
        await ws.send(json.dumps({'t': 'join', 'code': code}))

        async def pump():
            while True:
                await ws.send(await outgoing.get())

        pumping = asyncio.ensure_future(pump())
        try:
            async for text in ws:
                GLib.idle_add(on_signal, json.loads(text))
        except websockets.ConnectionClosed:
            pass
        pumping.cancel()


def run_ws():
    asyncio.set_event_loop(ws_loop)
    ws_loop.run_until_complete(talk())


threading.Thread(target=run_ws, daemon=True).start()
GLib.timeout_add_seconds(30, loop.quit)
loop.run()
pipeline.set_state(Gst.State.NULL)
