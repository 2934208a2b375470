/*
 * Turns packets into bytes and back. ParsePacket moves a bounds-checked reader over the datagram,
 * lets the kind byte choose a body parser, and requires that the body passes its range check and
 * uses up the bytes. EncodePacket runs the same range checks before it writes a body, so both
 * directions agree on what a packet may hold. Fields are read in the order they are written, with
 * no tags between them, so a change of layout has to be made in the parser and the encoder
 * together. Nothing is kept between calls.
 */
#include "net/Protocol.h"

namespace pv::net {
namespace {

constexpr uint8_t kMagic0 = 'P';
constexpr uint8_t kMagic1 = 'V';
constexpr uint8_t kFlagHash = 1;
constexpr uint8_t kFlagEcho = 2;

// Reads big-endian fields; once a read runs past the end every later one fails too.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool U8(uint8_t* value) {
    if (!Has(1)) {
      return false;
    }
    *value = data_[at_++];
    return true;
  }
  // A failed read still writes 0 here and in U32, while U8 and U64 leave the value as it was.
  bool U16(uint16_t* value) {
    uint64_t v = 0;
    const bool ok = Big(2, &v);
    *value = static_cast<uint16_t>(v);
    return ok;
  }
  bool U32(uint32_t* value) {
    uint64_t v = 0;
    const bool ok = Big(4, &v);
    *value = static_cast<uint32_t>(v);
    return ok;
  }
  bool U64(uint64_t* value) { return Big(8, value); }
  // Hands out a pointer into the caller's buffer, not a copy, so the bytes must be copied before
  // that buffer goes.
  bool Bytes(size_t count, const uint8_t** bytes) {
    if (!Has(count)) {
      return false;
    }
    *bytes = data_ + at_;
    at_ += count;
    return true;
  }
  bool AtEnd() const { return ok_ && at_ == size_; }
  bool More() const { return ok_ && at_ < size_; }

 private:
  bool Has(size_t count) {
    // The position never passes the size, so this subtraction cannot wrap, whereas adding a large
    // count to the position could.
    ok_ = ok_ && size_ - at_ >= count;
    return ok_;
  }
  bool Big(size_t count, uint64_t* value) {
    if (!Has(count)) {
      return false;
    }
    uint64_t v = 0;
    for (size_t i = 0; i < count; ++i) {
      // The bytes 0x01 0x2C give 1, then (1 << 8) | 0x2C = 300.
      v = (v << 8) | data_[at_++];
    }
    *value = v;
    return true;
  }

  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
  bool ok_ = true;
};

void PutBig(std::vector<uint8_t>* out, uint64_t value, int32_t bytes) {
  // Highest byte first: 300 in two bytes goes out as 300 >> 8 = 1, then 44.
  for (int32_t i = bytes - 1; i >= 0; --i) {
    out->push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
}

bool IsHandshake(PacketKind kind) {
  return kind == PacketKind::Hello || kind == PacketKind::Welcome || kind == PacketKind::Refuse;
}

bool ValidVersionText(const std::string& text) {
  if (text.empty() || text.size() > kMaxVersionLength) {
    return false;
  }
  for (const char c : text) {
    // Space is refused too. A byte from 0x80 up fails either way: it is negative where char is
    // signed, and above 0x7E where it is not.
    if (c < 0x21 || c > 0x7E) {
      return false;
    }
  }
  return true;
}

bool ValidSettings(uint32_t frameInterval, int64_t pointsToWin) {
  return frameInterval >= 1 && frameInterval <= kMaxFrameInterval && pointsToWin >= 1 &&
         pointsToWin <= kMaxPointsToWin;
}

bool ValidHandshake(PacketKind kind, const HandshakePacket& h) {
  if (!ValidVersionText(h.gameVersion) || !ValidSettings(h.frameInterval, h.pointsToWin)) {
    return false;
  }
  // Only a Hello may carry a code, and it may also come without one.
  const bool codeFits =
      kind == PacketKind::Hello ? h.code.empty() || ValidInviteCode(h.code) : h.code.empty();
  if (!codeFits || (kind != PacketKind::Welcome && h.token != 0)) {
    return false;
  }
  const bool refusing = kind == PacketKind::Refuse;
  return refusing ? h.reason >= RefuseReason::Protocol && h.reason <= RefuseReason::Code
                  : h.reason == RefuseReason::None;
}

bool ValidInputs(const InputsPacket& p) {
  // Keeps first + count from wrapping: with 32 words the highest first tick is 4294967263. The
  // negative count is ruled out before the cast.
  if (p.count < 0 || p.count > kMaxInputsPerPacket ||
      p.first > UINT32_MAX - static_cast<uint32_t>(p.count)) {
    return false;
  }
  for (int32_t i = 0; i < p.count; ++i) {
    if (p.words[i] > kInputMask) {
      return false;
    }
  }
  // The echo fields are in the bytes even without the flag, so they must be zero, or one packet
  // would have several encodings.
  if (!p.hasEcho && (p.echo != 0 || p.echoHold != 0)) {
    return false;
  }
  // With a hash, tick 50 passes and 60 does not. Without one, the encoder would silently drop
  // these values, so they must be zero.
  if (p.hasHash ? p.hashTick % kHashInterval != 0 : (p.hashTick != 0 || p.hash != 0)) {
    return false;
  }
  return true;
}

bool ValidQuit(const QuitPacket& q) {
  return q.reason != QuitReason::Left || q.tick == 0;
}

bool ParseHandshake(Reader* r, PacketKind kind, HandshakePacket* h) {
  uint8_t length = 0;
  const uint8_t* text = nullptr;
  uint32_t points = 0;
  // The length byte can say up to 255. Bytes stops it at the end of the packet, and ValidHandshake
  // below refuses more than kMaxVersionLength.
  if (!r->U16(&h->protocolVersion) || !r->U8(&length) || !r->Bytes(length, &text) ||
      !r->U32(&h->frameInterval) || !r->U32(&points)) {
    return false;
  }
  h->gameVersion.assign(reinterpret_cast<const char*>(text), length);
  // Checked before the cast, so a huge value cannot turn into a negative one.
  if (points > static_cast<uint32_t>(kMaxPointsToWin)) {
    return false;
  }
  h->pointsToWin = static_cast<int32_t>(points);
  h->reason = RefuseReason::None;
  h->code.clear();
  h->token = 0;
  // A Hello may end here, which means no code. One to five bytes left fail below, and more than
  // six fail the AtEnd check in ParsePacket.
  if (kind == PacketKind::Hello && r->More()) {
    const uint8_t* code = nullptr;
    if (!r->Bytes(kInviteCodeLength, &code)) {
      return false;
    }
    h->code.assign(reinterpret_cast<const char*>(code), kInviteCodeLength);
  }
  // A missing token is how zero is encoded, so a zero written out is refused as a second form of
  // the same packet.
  if (kind == PacketKind::Welcome && r->More() && (!r->U64(&h->token) || h->token == 0)) {
    return false;
  }
  if (kind == PacketKind::Refuse) {
    uint8_t reason = 0;
    if (!r->U8(&reason)) {
      return false;
    }
    // Any byte fits the enum's underlying type; ValidHandshake then checks its range.
    h->reason = static_cast<RefuseReason>(reason);
  }
  return ValidHandshake(kind, *h);
}

bool ParseInputs(Reader* r, InputsPacket* p) {
  uint8_t flags = 0;
  uint8_t count = 0;
  // Unknown flag bits are refused because they would be lost on encoding again. The count is
  // checked before the words are copied into their fixed array.
  if (!r->U8(&flags) || (flags & ~(kFlagHash | kFlagEcho)) != 0 || !r->U32(&p->stamp) ||
      !r->U32(&p->echo) || !r->U16(&p->echoHold) || !r->U32(&p->ack) || !r->U8(&p->lead) ||
      !r->U32(&p->first) || !r->U8(&count) || count > kMaxInputsPerPacket) {
    return false;
  }
  p->hasHash = (flags & kFlagHash) != 0;
  p->hasEcho = (flags & kFlagEcho) != 0;
  p->count = count;
  const uint8_t* words = nullptr;
  if (!r->Bytes(count, &words)) {
    return false;
  }
  p->words.fill(0);
  for (int32_t i = 0; i < p->count; ++i) {
    p->words[i] = words[i];
  }
  p->hashTick = 0;
  p->hash = 0;
  if (p->hasHash && (!r->U32(&p->hashTick) || !r->U64(&p->hash))) {
    return false;
  }
  return ValidInputs(*p);
}

bool ParseQuit(Reader* r, QuitPacket* q) {
  uint8_t reason = 0;
  if (!r->U8(&reason) || reason > static_cast<uint8_t>(QuitReason::Unchecked) ||
      !r->U32(&q->tick)) {
    return false;
  }
  q->reason = static_cast<QuitReason>(reason);
  return ValidQuit(*q);
}

}  // namespace

bool ValidInviteCode(const std::string& code) {
  if (code.size() != kInviteCodeLength) {
    return false;
  }
  for (const char c : code) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
      return false;
    }
  }
  return true;
}

ParseResult ParsePacket(const uint8_t* data, size_t size, Packet* packet) {
  if (size > kMaxPacketBytes) {
    return ParseResult::Oversized;
  }
  Reader r(data, size);
  uint8_t magic0 = 0;
  uint8_t magic1 = 0;
  uint8_t kind = 0;
  // The range is checked before the cast, so the last branch below can only be a Quit.
  if (!r.U8(&magic0) || !r.U8(&magic1) || !r.U8(&kind) || magic0 != kMagic0 || magic1 != kMagic1 ||
      kind < static_cast<uint8_t>(PacketKind::Hello) ||
      kind > static_cast<uint8_t>(PacketKind::Quit)) {
    return ParseResult::Malformed;
  }
  // Parsed into a local, so the caller's packet is untouched unless the result is Ok.
  Packet parsed;
  parsed.kind = static_cast<PacketKind>(kind);
  bool ok = false;
  if (IsHandshake(parsed.kind)) {
    ok = ParseHandshake(&r, parsed.kind, &parsed.handshake);
  } else if (parsed.kind == PacketKind::Inputs) {
    ok = r.U64(&parsed.token) && ParseInputs(&r, &parsed.inputs);
  } else {
    ok = r.U64(&parsed.token) && ParseQuit(&r, &parsed.quit);
  }
  if (!ok || !r.AtEnd()) {
    return ParseResult::Malformed;
  }
  *packet = std::move(parsed);
  return ParseResult::Ok;
}

bool EncodePacket(const Packet& packet, std::vector<uint8_t>* out) {
  out->clear();
  out->push_back(kMagic0);
  out->push_back(kMagic1);
  out->push_back(static_cast<uint8_t>(packet.kind));
  if (IsHandshake(packet.kind)) {
    const HandshakePacket& h = packet.handshake;
    if (!ValidHandshake(packet.kind, h)) {
      out->clear();
      return false;
    }
    PutBig(out, h.protocolVersion, 2);
    out->push_back(static_cast<uint8_t>(h.gameVersion.size()));
    out->insert(out->end(), h.gameVersion.begin(), h.gameVersion.end());
    PutBig(out, h.frameInterval, 4);
    PutBig(out, static_cast<uint32_t>(h.pointsToWin), 4);
    // No length goes with the code: the check above leaves it either empty or exactly
    // kInviteCodeLength long.
    out->insert(out->end(), h.code.begin(), h.code.end());
    if (h.token != 0) {
      PutBig(out, h.token, 8);
    }
    if (packet.kind == PacketKind::Refuse) {
      out->push_back(static_cast<uint8_t>(h.reason));
    }
  } else if (packet.kind == PacketKind::Inputs) {
    const InputsPacket& p = packet.inputs;
    if (!ValidInputs(p)) {
      out->clear();
      return false;
    }
    PutBig(out, packet.token, 8);
    out->push_back(static_cast<uint8_t>((p.hasHash ? kFlagHash : 0) | (p.hasEcho ? kFlagEcho : 0)));
    PutBig(out, p.stamp, 4);
    PutBig(out, p.echo, 4);
    PutBig(out, p.echoHold, 2);
    PutBig(out, p.ack, 4);
    out->push_back(p.lead);
    PutBig(out, p.first, 4);
    out->push_back(static_cast<uint8_t>(p.count));
    // Only the counted words go out. The longest Inputs packet, 32 words and a hash, takes 76
    // bytes, within kMaxPacketBytes.
    out->insert(out->end(), p.words.begin(), p.words.begin() + p.count);
    if (p.hasHash) {
      PutBig(out, p.hashTick, 4);
      PutBig(out, p.hash, 8);
    }
  } else if (packet.kind == PacketKind::Quit) {
    if (!ValidQuit(packet.quit)) {
      out->clear();
      return false;
    }
    PutBig(out, packet.token, 8);
    out->push_back(static_cast<uint8_t>(packet.quit.reason));
    PutBig(out, packet.quit.tick, 4);
  } else {
    // The first three bytes are already written for an unknown kind, so they are taken out again.
    out->clear();
    return false;
  }
  return true;
}

}  // namespace pv::net
