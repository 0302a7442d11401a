#pragma once
// Reads requests of the text-coded protocol from a session's stream: a
// two-letter code, the code's fixed parameter bytes, and for codes with data
// a block whose decimal length stands in the parameters. Bytes of an
// incomplete message are carried over to the next read.

#include <cstdint>
#include <span>
#include <vector>

#include "remotegate/protocol_tables.h"

namespace rgate {

class CClientSock;

class CProtocolParser {
 public:
  static constexpr int kWorkBytes = 64000;
  static constexpr int kCarryBytes = 4096;
  static constexpr int64_t kMaxDataBytes = 19464192;

  explicit CProtocolParser(std::span<const tagCODE_ROW> table = RequestCodes());
  virtual ~CProtocolParser() = default;

  // Handles one message; the base does nothing.
  virtual void OnRequest(CClientSock& session, int index, const char* params, int paramCount,
                         const char* data, int dataLength);
  // One read and the framing of what it brought; 0 ends the session.
  virtual int ReadStep(CClientSock& session);
  virtual bool IsLoggedIn() const { return loggedIn_; }
  void SetLoggedIn(bool on) { loggedIn_ = on; }

 private:
  // Completes the data block of a message; false ends the session.
  bool ReadData(CClientSock& session, const char* have, int64_t haveCount, int64_t length);

  std::span<const tagCODE_ROW> table_;
  std::vector<char> work_;
  std::vector<char> carry_;
  int carryCount_ = 0;
  char params_[256] = {};
  std::vector<char> data_;  // grows to the largest block seen
  bool loggedIn_ = false;
};

// The decimal value of `count` characters at `offset`, stopping at the first
// non-digit (64-bit, so that no announced length wraps around).
int64_t FieldToNumber(const char* buffer, int offset, int count);

}  // namespace rgate
