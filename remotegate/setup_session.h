#pragma once
// The remote-setup port (NETPORT3): a client fetches and installs
// halvane.dat ("CC", "AA") and the user table ("DD", "EE"). A connection is
// served only while every main-port session logged in from its address is
// an administrator with the setup and remote-login rights; before that only
// the keep-alive "NT" is answered and any other code closes the connection.
//
// Framing: a 4,096-byte carry buffer, 2-second reads; "AA" and "EE" carry a
// 32-bit little-endian data length, refused (the connection closed) before
// anything is allocated when above 256 KB for "AA" or other than 4 + 232 n,
// n <= 101, for "EE". A request is acted on only once its whole declared
// data has arrived within the data deadline; one that stalls closes the
// connection and changes nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "remotegate/client_sock.h"
#include "remotegate/protocol_parser.h"

namespace rgate {

class CSessionList;
class CSetupService;

struct SetupPortLinks {
  CSessionList& mainSessions;  // whose logins the address rule asks
  CSetupService& service;
  uint32_t dataDeadlineMs = 120000;
};

class CSetupParser : public CProtocolParser {
 public:
  static constexpr int kCarryBytes = 4096;
  static constexpr int kPieceBytes = 2048;

  explicit CSetupParser(SetupPortLinks& links);
  int ReadStep(CClientSock& session) override;

 private:
  // The declared data length of a frame of `index`, or -1 when it is not one
  // the port takes.
  int64_t DataLength(int index, const char* params) const;
  // Completes the data block; false ends the connection.
  bool ReadData(CClientSock& session, const char* have, int haveCount, int64_t length);
  void Handle(CClientSock& session, int index);
  void SendFile(CClientSock& session, int reply, const std::string& bytes);

  SetupPortLinks& links_;
  std::vector<char> buffer_;
  int count_ = 0;  // bytes waiting in buffer_
  char params_[16] = {};
  std::vector<char> data_;
};

class CSetupSession : public CClientSock {
 public:
  CSetupSession(CSessionList& owner, SetupPortLinks& links) : CClientSock(&owner), links_(links) {}

 protected:
  std::unique_ptr<CProtocolParser> CreateParser() override {
    return std::make_unique<CSetupParser>(links_);
  }

 private:
  SetupPortLinks& links_;
};

}  // namespace rgate
