#pragma once
// The audio port (NETPORT5): a client's talk-back packets go to the recorder
// as audio records, the recorder's packets come back to every audio client
// (class mask kAudioClass) through the reverse audio ring. A packet is
// forwarded only while a main-port session of the client's address is
// logged in and every such login holds the control right.

#include <memory>

#include "remotegate/audio_framer.h"
#include "remotegate/client_sock.h"
#include "remotegate/protocol_parser.h"

namespace rgate {

struct CServerContext;
class CSessionList;

inline constexpr uint16_t kAudioClass = 2;

class CAudioParser : public CProtocolParser {
 public:
  static constexpr int kReceiveBytes = 5120;

  CAudioParser(CServerContext& context, CSessionList& mainSessions)
      : context_(context), mainSessions_(mainSessions) {}
  int ReadStep(CClientSock& session) override;

 private:
  CServerContext& context_;
  CSessionList& mainSessions_;
  CAudioFramer framer_;
};

class CAudioSession : public CClientSock {
 public:
  CAudioSession(CSessionList& owner, CServerContext& context, CSessionList& mainSessions)
      : CClientSock(&owner, kAudioClass), context_(context), mainSessions_(mainSessions) {}

 protected:
  std::unique_ptr<CProtocolParser> CreateParser() override {
    return std::make_unique<CAudioParser>(context_, mainSessions_);
  }

 private:
  CServerContext& context_;
  CSessionList& mainSessions_;
};

}  // namespace rgate
