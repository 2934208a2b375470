// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A page's game from the desktop: the network of one meeting at the meeting service, through the
// meeting module (meeting_module.h), loaded only now. Its one socket carries the session's
// datagrams over the data channel the module opened with the page; every name is that page.
#include <memory>
#include <string>

#include "platform/net/network.h"

namespace platform::net {

class MeetingNetwork final : public Network {
 public:
  // Meets at `url` as host (the service gives the code) or as joiner of `code`, and waits up to
  // `waitMs`: a host until it has its code, a joiner until the channel is open. Null with one
  // line in `error` when the module is missing or the meeting fails.
  static std::unique_ptr<MeetingNetwork> Meet(const std::string& url, bool host,
                                              const std::string& code, uint32_t waitMs,
                                              std::string* error);
  ~MeetingNetwork() override;
  MeetingNetwork(const MeetingNetwork&) = delete;
  MeetingNetwork& operator=(const MeetingNetwork&) = delete;

  // The host's invite code, as the service gave it.
  const std::string& Code() const { return code_; }

  std::unique_ptr<DatagramSocket> Open(uint16_t port, std::string* error) override;
  bool LookUp(const std::string& host, Address* address, std::string* error) override;

  struct Module;

 private:
  MeetingNetwork(const Module* module, void* meeting) : module_(module), meeting_(meeting) {}

  const Module* module_;
  void* meeting_;
  std::string code_;
  bool opened_ = false;
};

}  // namespace platform::net
