// link-delayer: run in a router namespace whose nft rules queue the UDP it forwards
// ("queue num N"); holds each packet as LinkShaper decides and lets it through, or drops it.
// The side a packet comes from is told by its input interface: --way0 names the one whose
// packets form direction 0, so each direction has its own narrow line.
//
// usage: link-delayer --queue N [--delay MS] [--jitter MS] [--loss PCT] [--reorder PCT]
//                     [--rate KBIT] [--outage START_MS:LENGTH_MS]... [--seed S] [--way0 IFNAME]
// Ends on SIGTERM or SIGINT, printing what it did on one line of standard error.
#include <arpa/inet.h>
#include <linux/netfilter.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>

extern "C" {
#include <libnetfilter_queue/libnetfilter_queue.h>
}

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <queue>
#include <string>
#include <vector>

#include "link_delayer/LinkShaper.h"

namespace {

using tools::link::Conditions;
using tools::link::LinkShaper;

volatile std::sig_atomic_t stopping = 0;

void Stop(int) {
  stopping = 1;
}

struct Held {
  uint32_t leaveMs;
  uint64_t order;  // packets due at once leave in the order they came
  uint32_t id;
  bool operator>(const Held& other) const {
    return leaveMs != other.leaveMs ? leaveMs > other.leaveMs : order > other.order;
  }
};

struct Delayer {
  LinkShaper shaper;
  unsigned way0 = 0;  // interface index of direction 0
  std::chrono::steady_clock::time_point first;
  bool started = false;
  std::priority_queue<Held, std::vector<Held>, std::greater<Held>> held;
  uint64_t order = 0;
  nfq_q_handle* queue = nullptr;

  explicit Delayer(const Conditions& conditions) : shaper(conditions) {}

  uint32_t Now() const {
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - first)
                                     .count());
  }
};

int OnPacket(nfq_q_handle* queue, nfgenmsg*, nfq_data* data, void* context) {
  Delayer& delayer = *static_cast<Delayer*>(context);
  const nfqnl_msg_packet_hdr* header = nfq_get_msg_packet_hdr(data);
  if (header == nullptr) {
    return 0;
  }
  const uint32_t id = ntohl(header->packet_id);
  if (!delayer.started) {
    delayer.first = std::chrono::steady_clock::now();
    delayer.started = true;
  }
  unsigned char* payload = nullptr;
  const int bytes = nfq_get_payload(data, &payload);
  const int way = nfq_get_indev(data) == delayer.way0 ? 0 : 1;
  uint32_t leave = 0;
  const uint32_t now = delayer.Now();
  if (!delayer.shaper.Decide(now, bytes > 0 ? static_cast<size_t>(bytes) : 0, way, &leave)) {
    return nfq_set_verdict(queue, id, NF_DROP, 0, nullptr);
  }
  if (leave <= now) {
    return nfq_set_verdict(queue, id, NF_ACCEPT, 0, nullptr);
  }
  delayer.held.push(Held{leave, delayer.order++, id});
  return 0;
}

bool ParseNumber(const char* text, uint32_t* value) {
  char* end = nullptr;
  const unsigned long number = std::strtoul(text, &end, 10);
  if (end == text || *end != '\0' || number > 100000000ul) {
    return false;
  }
  *value = static_cast<uint32_t>(number);
  return true;
}

int Usage(const char* why) {
  std::fprintf(stderr, "link-delayer: %s\n", why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Conditions conditions;
  uint32_t queueNumber = 0;
  bool queueGiven = false;
  unsigned way0 = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) {
      return Usage(("missing the value of " + arg).c_str());
    }
    const char* value = argv[++i];
    uint32_t number = 0;
    if (arg == "--way0") {
      way0 = if_nametoindex(value);
      if (way0 == 0) {
        return Usage("no such interface for --way0");
      }
      continue;
    }
    if (arg == "--outage") {
      unsigned start = 0;
      unsigned length = 0;
      if (std::sscanf(value, "%u:%u", &start, &length) != 2) {
        return Usage("--outage takes START_MS:LENGTH_MS");
      }
      conditions.outages.push_back({start, length});
      continue;
    }
    if (!ParseNumber(value, &number)) {
      return Usage(("bad number for " + arg).c_str());
    }
    if (arg == "--queue") {
      queueNumber = number;
      queueGiven = true;
    } else if (arg == "--delay") {
      conditions.delayMs = number;
    } else if (arg == "--jitter") {
      conditions.jitterMs = number;
    } else if (arg == "--loss") {
      conditions.lossPercent = number;
    } else if (arg == "--reorder") {
      conditions.reorderPercent = number;
    } else if (arg == "--rate") {
      conditions.rateKbit = number;
    } else if (arg == "--seed") {
      conditions.seed = number;
    } else {
      return Usage(("unknown option " + arg).c_str());
    }
  }
  if (!queueGiven) {
    return Usage("--queue N is needed");
  }
  Delayer delayer(conditions);
  delayer.way0 = way0;
  nfq_handle* handle = nfq_open();
  if (handle == nullptr) {
    return Usage("cannot open the netfilter queue (root, and the nfnetlink_queue module?)");
  }
  delayer.queue = nfq_create_queue(handle, static_cast<uint16_t>(queueNumber), OnPacket, &delayer);
  if (delayer.queue == nullptr || nfq_set_mode(delayer.queue, NFQNL_COPY_PACKET, 0xFFFF) < 0) {
    nfq_close(handle);
    return Usage("cannot bind the queue");
  }
  nfq_set_queue_maxlen(delayer.queue, 8192);
  std::signal(SIGTERM, Stop);
  std::signal(SIGINT, Stop);
  const int fd = nfq_fd(handle);
  std::vector<char> buffer(1 << 16);
  std::fprintf(stderr, "link-delayer: on queue %u\n", queueNumber);
  while (stopping == 0) {
    int wait = 100;
    if (!delayer.held.empty()) {
      const uint32_t now = delayer.Now();
      const uint32_t due = delayer.held.top().leaveMs;
      wait = due <= now ? 0 : static_cast<int>(std::min<uint32_t>(due - now, 100));
    }
    pollfd readable{fd, POLLIN, 0};
    if (poll(&readable, 1, wait) > 0) {
      const ssize_t got = recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
      if (got > 0) {
        nfq_handle_packet(handle, buffer.data(), static_cast<int>(got));
      }
    }
    const uint32_t now = delayer.Now();
    while (!delayer.held.empty() && delayer.held.top().leaveMs <= now) {
      nfq_set_verdict(delayer.queue, delayer.held.top().id, NF_ACCEPT, 0, nullptr);
      delayer.held.pop();
    }
  }
  std::fprintf(stderr, "link-delayer: passed %llu, lost %llu, cut off %llu\n",
               static_cast<unsigned long long>(delayer.shaper.Passed()),
               static_cast<unsigned long long>(delayer.shaper.Lost()),
               static_cast<unsigned long long>(delayer.shaper.CutOff()));
  nfq_destroy_queue(delayer.queue);
  nfq_close(handle);
  return 0;
}
