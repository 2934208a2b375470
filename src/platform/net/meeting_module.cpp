// SPDX-License-Identifier: GPL-3.0-or-later
// The meeting module (meeting_module.h): a page's side of the meeting, in GStreamer's webrtcbin.
// Everything of GLib runs on the module's own thread and main context: the service's WebSocket,
// the offer, the answer and the candidates; the game's thread only sends and takes datagrams,
// under a lock.
#define GST_USE_UNSTABLE_API 1
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>
#include <json-glib/json-glib.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/meeting_module.h"

namespace {

// Datagrams waiting unread, as many as the page keeps; beyond, lost.
constexpr size_t kMostWaiting = 512;
constexpr size_t kMostBytes = 2048;

struct Meeting {
  std::string url;
  bool host = false;
  std::string code;

  std::mutex mutex;  // what the game's thread reads: the state, its text, the queue, the channel
  int32_t state = kMeetingConnecting;
  std::string text;
  std::deque<std::vector<uint8_t>> waiting;
  GstWebRTCDataChannel* channel = nullptr;

  GMainContext* context = nullptr;
  GMainLoop* loop = nullptr;
  std::thread thread;
  SoupSession* session = nullptr;
  SoupWebsocketConnection* ws = nullptr;
  GstElement* pipeline = nullptr;
  GstElement* webrtc = nullptr;
  std::string stun;
  std::string turn;
};

void SetState(Meeting* m, int32_t state, const std::string& text) {
  const std::lock_guard<std::mutex> lock(m->mutex);
  // Once open the channel is the game's: what the service says after changes nothing, and a
  // channel that closes is a silence the session rides out or ends on.
  if (m->state == kMeetingFailed || m->state == kMeetingOpen) {
    return;
  }
  m->state = state;
  m->text = text;
}

// ---- The service's messages, on the module's thread

struct Outgoing {
  Meeting* meeting;
  std::string text;
};

gboolean SendNow(gpointer data) {
  auto* out = static_cast<Outgoing*>(data);
  SoupWebsocketConnection* ws = out->meeting->ws;
  if (ws != nullptr && soup_websocket_connection_get_state(ws) == SOUP_WEBSOCKET_STATE_OPEN) {
    soup_websocket_connection_send_text(ws, out->text.c_str());
  }
  delete out;
  return G_SOURCE_REMOVE;
}

// Sends from any thread: webrtcbin calls from its own.
void SendJson(Meeting* m, JsonBuilder* builder) {
  JsonNode* root = json_builder_get_root(builder);
  gchar* text = json_to_string(root, FALSE);
  g_main_context_invoke(m->context, SendNow, new Outgoing{m, text});
  g_free(text);
  json_node_unref(root);
}

void SendKind(Meeting* m, const char* kind, const char* code) {
  JsonBuilder* b = json_builder_new();
  json_builder_begin_object(b);
  json_builder_set_member_name(b, "t");
  json_builder_add_string_value(b, kind);
  if (code != nullptr) {
    json_builder_set_member_name(b, "code");
    json_builder_add_string_value(b, code);
  }
  json_builder_end_object(b);
  SendJson(m, b);
  g_object_unref(b);
}

void SendDescription(Meeting* m, const char* type, GstWebRTCSessionDescription* description) {
  gchar* sdp = gst_sdp_message_as_text(description->sdp);
  JsonBuilder* b = json_builder_new();
  json_builder_begin_object(b);
  json_builder_set_member_name(b, "t");
  json_builder_add_string_value(b, "signal");
  json_builder_set_member_name(b, "sdp");
  json_builder_begin_object(b);
  json_builder_set_member_name(b, "type");
  json_builder_add_string_value(b, type);
  json_builder_set_member_name(b, "sdp");
  json_builder_add_string_value(b, sdp);
  json_builder_end_object(b);
  json_builder_end_object(b);
  SendJson(m, b);
  g_object_unref(b);
  g_free(sdp);
}

void OnCandidate(GstElement*, guint mline, gchar* candidate, gpointer data) {
  auto* m = static_cast<Meeting*>(data);
  JsonBuilder* b = json_builder_new();
  json_builder_begin_object(b);
  json_builder_set_member_name(b, "t");
  json_builder_add_string_value(b, "signal");
  json_builder_set_member_name(b, "candidate");
  json_builder_begin_object(b);
  json_builder_set_member_name(b, "candidate");
  json_builder_add_string_value(b, candidate);
  json_builder_set_member_name(b, "sdpMLineIndex");
  json_builder_add_int_value(b, mline);
  json_builder_end_object(b);
  json_builder_end_object(b);
  SendJson(m, b);
  g_object_unref(b);
}

// ---- The channel

gboolean LeaveService(gpointer data) {
  auto* m = static_cast<Meeting*>(data);
  if (m->ws != nullptr && soup_websocket_connection_get_state(m->ws) == SOUP_WEBSOCKET_STATE_OPEN) {
    soup_websocket_connection_close(m->ws, SOUP_WEBSOCKET_CLOSE_NORMAL, nullptr);
  }
  return G_SOURCE_REMOVE;
}

void OnChannelOpen(GstWebRTCDataChannel*, gpointer data) {
  auto* m = static_cast<Meeting*>(data);
  SetState(m, kMeetingOpen, "open");
  // Nothing more goes through the service.
  SendKind(m, "open", nullptr);
  g_main_context_invoke(m->context, LeaveService, m);
}

void OnChannelData(GstWebRTCDataChannel*, GBytes* bytes, gpointer data) {
  auto* m = static_cast<Meeting*>(data);
  gsize size = 0;
  const auto* at = static_cast<const uint8_t*>(g_bytes_get_data(bytes, &size));
  if (size == 0 || size > kMostBytes) {
    return;
  }
  const std::lock_guard<std::mutex> lock(m->mutex);
  if (m->waiting.size() < kMostWaiting) {
    m->waiting.emplace_back(at, at + size);
  }
}

// A description webrtcbin made ("offer" or "answer"): ours, and sent to the other end.
void DescriptionMade(GstPromise* promise, Meeting* m, const char* kind) {
  const GstStructure* reply = gst_promise_get_reply(promise);
  GstWebRTCSessionDescription* description = nullptr;
  if (reply != nullptr) {
    gst_structure_get(reply, kind, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description, nullptr);
  }
  gst_promise_unref(promise);
  if (description == nullptr) {
    SetState(m, kMeetingFailed, std::string("no ") + kind + " could be made");
    return;
  }
  g_signal_emit_by_name(m->webrtc, "set-local-description", description, nullptr);
  SendDescription(m, kind, description);
  gst_webrtc_session_description_free(description);
}

void OnAnswerMade(GstPromise* promise, gpointer data) {
  DescriptionMade(promise, static_cast<Meeting*>(data), "answer");
}

void OnOfferMade(GstPromise* promise, gpointer data) {
  DescriptionMade(promise, static_cast<Meeting*>(data), "offer");
}

// The connection and its one channel, as a page makes them: negotiated as id 0 on both ends.
bool Connect(Meeting* m) {
  m->pipeline = gst_pipeline_new("meeting");
  m->webrtc = gst_element_factory_make("webrtcbin", "webrtc");
  if (m->pipeline == nullptr || m->webrtc == nullptr) {
    SetState(m, kMeetingFailed, "no webrtcbin (gstreamer1.0-plugins-bad and gstreamer1.0-nice)");
    return false;
  }
  gst_bin_add(GST_BIN(m->pipeline), m->webrtc);
  g_object_set(m->webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, nullptr);
  if (!m->stun.empty()) {
    g_object_set(m->webrtc, "stun-server", m->stun.c_str(), nullptr);
  }
  if (!m->turn.empty()) {
    g_object_set(m->webrtc, "turn-server", m->turn.c_str(), nullptr);
  }
  g_signal_connect(m->webrtc, "on-ice-candidate", G_CALLBACK(OnCandidate), m);
  gst_element_set_state(m->pipeline, GST_STATE_PLAYING);
  GstStructure* options = gst_structure_new("application/data-channel", "ordered", G_TYPE_BOOLEAN,
                                            FALSE, "max-retransmits", G_TYPE_INT, 0, "negotiated",
                                            G_TYPE_BOOLEAN, TRUE, "id", G_TYPE_INT, 0, nullptr);
  GstWebRTCDataChannel* channel = nullptr;
  g_signal_emit_by_name(m->webrtc, "create-data-channel", "game", options, &channel);
  gst_structure_free(options);
  if (channel == nullptr) {
    SetState(m, kMeetingFailed, "the data channel could not be made");
    return false;
  }
  g_signal_connect(channel, "on-open", G_CALLBACK(OnChannelOpen), m);
  g_signal_connect(channel, "on-message-data", G_CALLBACK(OnChannelData), m);
  {
    const std::lock_guard<std::mutex> lock(m->mutex);
    m->channel = channel;
  }
  if (!m->host) {
    g_signal_emit_by_name(m->webrtc, "create-offer", nullptr,
                          gst_promise_new_with_change_func(OnOfferMade, m, nullptr));
  }
  return true;
}

// "stun:HOST:PORT" and "turn:HOST:PORT?transport=udp" with a name and a credential, from the
// service, as webrtcbin takes them: stun://HOST:PORT, turn://NAME:CREDENTIAL@HOST:PORT.
void TakeIceServers(Meeting* m, JsonObject* message) {
  if (!json_object_has_member(message, "ice")) {
    return;
  }
  JsonNode* node = json_object_get_member(message, "ice");
  if (!JSON_NODE_HOLDS_ARRAY(node)) {
    return;
  }
  JsonArray* servers = json_node_get_array(node);
  for (guint i = 0; i < json_array_get_length(servers); ++i) {
    JsonNode* entry = json_array_get_element(servers, i);
    if (!JSON_NODE_HOLDS_OBJECT(entry)) {
      continue;
    }
    JsonObject* server = json_node_get_object(entry);
    JsonNode* urls = json_object_get_member(server, "urls");
    std::string first;
    if (urls != nullptr && JSON_NODE_HOLDS_VALUE(urls)) {
      first = json_node_get_string(urls) != nullptr ? json_node_get_string(urls) : "";
    } else if (urls != nullptr && JSON_NODE_HOLDS_ARRAY(urls) &&
               json_array_get_length(json_node_get_array(urls)) > 0) {
      const char* url = json_array_get_string_element(json_node_get_array(urls), 0);
      first = url != nullptr ? url : "";
    }
    const size_t query = first.find('?');
    if (query != std::string::npos) {
      first.resize(query);
    }
    if (first.rfind("stun:", 0) == 0) {
      m->stun = "stun://" + first.substr(5);
    } else if (first.rfind("turn:", 0) == 0 && json_object_has_member(server, "username") &&
               json_object_has_member(server, "credential")) {
      gchar* name =
          g_uri_escape_string(json_object_get_string_member(server, "username"), nullptr, FALSE);
      gchar* secret =
          g_uri_escape_string(json_object_get_string_member(server, "credential"), nullptr, FALSE);
      m->turn = std::string("turn://") + name + ":" + secret + "@" + first.substr(5);
      g_free(name);
      g_free(secret);
    }
  }
}

void TakeSignal(Meeting* m, JsonObject* message) {
  if (m->webrtc == nullptr) {
    return;
  }
  if (json_object_has_member(message, "sdp")) {
    JsonObject* sdp = json_object_get_object_member(message, "sdp");
    const char* type = sdp != nullptr ? json_object_get_string_member(sdp, "type") : nullptr;
    const char* text = sdp != nullptr ? json_object_get_string_member(sdp, "sdp") : nullptr;
    if (type == nullptr || text == nullptr) {
      return;
    }
    GstSDPMessage* parsed = nullptr;
    if (gst_sdp_message_new_from_text(text, &parsed) != GST_SDP_OK) {
      return;
    }
    const bool offer = std::strcmp(type, "offer") == 0;
    GstWebRTCSessionDescription* description = gst_webrtc_session_description_new(
        offer ? GST_WEBRTC_SDP_TYPE_OFFER : GST_WEBRTC_SDP_TYPE_ANSWER, parsed);
    g_signal_emit_by_name(m->webrtc, "set-remote-description", description, nullptr);
    gst_webrtc_session_description_free(description);
    if (offer && m->host) {
      g_signal_emit_by_name(m->webrtc, "create-answer", nullptr,
                            gst_promise_new_with_change_func(OnAnswerMade, m, nullptr));
    }
  } else if (json_object_has_member(message, "candidate")) {
    JsonObject* c = json_object_get_object_member(message, "candidate");
    if (c == nullptr || !json_object_has_member(c, "candidate")) {
      return;
    }
    const char* candidate = json_object_get_string_member(c, "candidate");
    const guint mline = json_object_has_member(c, "sdpMLineIndex")
                            ? static_cast<guint>(json_object_get_int_member(c, "sdpMLineIndex"))
                            : 0;
    if (candidate != nullptr && candidate[0] != '\0') {
      g_signal_emit_by_name(m->webrtc, "add-ice-candidate", mline, candidate);
    }
  }
}

void OnServiceMessage(SoupWebsocketConnection*, gint type, GBytes* bytes, gpointer data) {
  auto* m = static_cast<Meeting*>(data);
  if (type != SOUP_WEBSOCKET_DATA_TEXT) {
    return;
  }
  gsize size = 0;
  const auto* text = static_cast<const gchar*>(g_bytes_get_data(bytes, &size));
  JsonParser* parser = json_parser_new();
  if (!json_parser_load_from_data(parser, text, static_cast<gssize>(size), nullptr) ||
      !JSON_NODE_HOLDS_OBJECT(json_parser_get_root(parser))) {
    g_object_unref(parser);
    return;
  }
  JsonObject* message = json_node_get_object(json_parser_get_root(parser));
  const char* kind =
      json_object_has_member(message, "t") ? json_object_get_string_member(message, "t") : "";
  const std::string t = kind != nullptr ? kind : "";
  if (t == "code" && m->host) {
    const char* code = json_object_get_string_member(message, "code");
    TakeIceServers(m, message);
    SetState(m, kMeetingWaiting, code != nullptr ? code : "");
  } else if (t == "peer" && m->host && m->webrtc == nullptr) {
    Connect(m);
  } else if (t == "joined" && !m->host && m->webrtc == nullptr) {
    TakeIceServers(m, message);
    Connect(m);
  } else if (t == "signal") {
    TakeSignal(m, message);
  } else if (t == "nomeeting") {
    SetState(m, kMeetingFailed, "no game waits with the code " + m->code);
  } else if (t == "refused" || t == "gone" || t == "expired") {
    SetState(m, kMeetingFailed, "the meeting service said: " + t);
  }
  g_object_unref(parser);
}

void OnServiceClosed(SoupWebsocketConnection*, gpointer data) {
  auto* m = static_cast<Meeting*>(data);
  SetState(m, kMeetingFailed, "the meeting service closed the meeting");
}

void OnServiceConnected(GObject* session, GAsyncResult* result, gpointer data) {
  auto* m = static_cast<Meeting*>(data);
  GError* error = nullptr;
  m->ws = soup_session_websocket_connect_finish(SOUP_SESSION(session), result, &error);
  if (m->ws == nullptr) {
    SetState(m, kMeetingFailed,
             "the meeting service " + m->url +
                 " cannot be reached: " + (error != nullptr ? error->message : "?"));
    g_clear_error(&error);
    return;
  }
  soup_websocket_connection_set_max_incoming_payload_size(m->ws, 65536);
  g_signal_connect(m->ws, "message", G_CALLBACK(OnServiceMessage), m);
  g_signal_connect(m->ws, "closed", G_CALLBACK(OnServiceClosed), m);
  if (m->host) {
    SendKind(m, "host", nullptr);
  } else {
    SendKind(m, "join", m->code.c_str());
  }
}

void Run(Meeting* m) {
  g_main_context_push_thread_default(m->context);
  m->session = soup_session_new();
  SoupMessage* request = soup_message_new("GET", m->url.c_str());
  if (request == nullptr) {
    SetState(m, kMeetingFailed, "no meeting service at " + m->url);
  } else {
    soup_session_websocket_connect_async(m->session, request, nullptr, nullptr, G_PRIORITY_DEFAULT,
                                         nullptr, OnServiceConnected, m);
    g_object_unref(request);
  }
  g_main_loop_run(m->loop);
  if (m->ws != nullptr) {
    g_signal_handlers_disconnect_by_data(m->ws, m);
    g_object_unref(m->ws);
  }
  g_object_unref(m->session);
  g_main_context_pop_thread_default(m->context);
}

gboolean Quit(gpointer data) {
  g_main_loop_quit(static_cast<GMainLoop*>(data));
  return G_SOURCE_REMOVE;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t pv_meeting_version() {
  return kMeetingModuleVersion;
}

__attribute__((visibility("default"))) void* pv_meeting_open(const char* url, int32_t host,
                                                             const char* code) {
  if (!gst_init_check(nullptr, nullptr, nullptr)) {
    return nullptr;
  }
  auto* m = new Meeting;
  m->url = url != nullptr ? url : "";
  m->host = host != 0;
  m->code = code != nullptr ? code : "";
  m->context = g_main_context_new();
  m->loop = g_main_loop_new(m->context, FALSE);
  m->thread = std::thread(Run, m);
  return m;
}

__attribute__((visibility("default"))) int32_t pv_meeting_state(void* meeting, char* text,
                                                                int32_t capacity) {
  auto* m = static_cast<Meeting*>(meeting);
  const std::lock_guard<std::mutex> lock(m->mutex);
  if (text != nullptr && capacity > 0) {
    std::snprintf(text, static_cast<size_t>(capacity), "%s", m->text.c_str());
  }
  return m->state;
}

__attribute__((visibility("default"))) int32_t pv_meeting_send(void* meeting, const uint8_t* data,
                                                               int32_t size) {
  auto* m = static_cast<Meeting*>(meeting);
  GstWebRTCDataChannel* channel = nullptr;
  {
    const std::lock_guard<std::mutex> lock(m->mutex);
    if (m->state != kMeetingOpen || m->channel == nullptr || size <= 0) {
      return 0;
    }
    channel = GST_WEBRTC_DATA_CHANNEL(g_object_ref(m->channel));
  }
  GBytes* bytes = g_bytes_new(data, static_cast<gsize>(size));
  GError* error = nullptr;
  const gboolean sent = gst_webrtc_data_channel_send_data_full(channel, bytes, &error);
  g_clear_error(&error);
  g_bytes_unref(bytes);
  g_object_unref(channel);
  return sent ? 1 : 0;
}

__attribute__((visibility("default"))) int32_t pv_meeting_receive(void* meeting, uint8_t* buffer,
                                                                  int32_t capacity) {
  auto* m = static_cast<Meeting*>(meeting);
  const std::lock_guard<std::mutex> lock(m->mutex);
  if (m->waiting.empty()) {
    return -1;
  }
  const std::vector<uint8_t>& next = m->waiting.front();
  const auto size = static_cast<int32_t>(next.size());
  std::memcpy(buffer, next.data(), static_cast<size_t>(std::min(size, capacity)));
  m->waiting.pop_front();
  return size;
}

__attribute__((visibility("default"))) void pv_meeting_close(void* meeting) {
  auto* m = static_cast<Meeting*>(meeting);
  g_main_context_invoke(m->context, Quit, m->loop);
  m->thread.join();
  if (m->pipeline != nullptr) {
    gst_element_set_state(m->pipeline, GST_STATE_NULL);
    gst_object_unref(m->pipeline);
  }
  if (m->channel != nullptr) {
    g_object_unref(m->channel);
  }
  g_main_loop_unref(m->loop);
  g_main_context_unref(m->context);
  delete m;
}
}
