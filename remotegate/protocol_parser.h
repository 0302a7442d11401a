#pragma once
// Reads requests of the text-coded protocol from a session's stream: a
// two-letter code, the code's fixed parameter bytes, and for codes with data
// a block whose decimal length stands in the parameters. Bytes of an
// incomplete message are carried over to the next read.
//
// A data block is taken only as far as the peer sends it: the buffer grows
// with the bytes that arrive, never to an announced length at once. Before a
// login a block may be a few kilobytes at most (no request served then needs
// one); a larger one ends the session. While a block is read, the session's
// own time-outs are checked and the whole block must come within the request
// deadline.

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
  static constexpr int64_t kMaxDataBytesBeforeLogin = 4096;
  static constexpr uint32_t kRequestDeadlineMs = 120000;

  explicit CProtocolParser(std::span<const tagCODE_ROW> table = RequestCodes());
  virtual ~CProtocolParser() = default;

  // Handles one message; the base does nothing.
  virtual void OnRequest(CClientSock& session, int index, const char* params, int paramCount,
                         const char* data, int dataLength);
  // One read and the framing of what it brought; 0 ends the session.
  virtual int ReadStep(CClientSock& session);
  virtual bool IsLoggedIn() const { return loggedIn_; }
  // The login state, told to the session too (its listener counts the
  // sessions without a login apart).
  void SetLoggedIn(CClientSock& session, bool on);
  // How long the bytes of one data block may take (tests shorten it).
  void SetRequestDeadline(uint32_t ms) { requestDeadlineMs_ = ms; }

 private:
  // Completes the data block of a message; false ends the session.
  bool ReadData(CClientSock& session, const char* have, int64_t haveCount, int64_t length);
  // Makes room for at least `need` bytes of a block of `length`.
  void GrowData(int64_t need, int64_t length);

  std::span<const tagCODE_ROW> table_;
  std::vector<char> work_;
  std::vector<char> carry_;
  int carryCount_ = 0;
  char params_[256] = {};
  std::vector<char> data_;  // grows to the largest block received
  bool loggedIn_ = false;
  uint32_t requestDeadlineMs_ = kRequestDeadlineMs;
};

// The decimal value of `count` characters at `offset`, stopping at the first
// non-digit (64-bit, so that no announced length wraps around).
int64_t FieldToNumber(const char* buffer, int offset, int count);

}  // namespace rgate
