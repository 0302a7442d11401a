/*
 * Frames the byte stream of a session into messages and hands each one to OnRequest. A step joins
 * the bytes carried over from the last read with one new read, then takes as many whole messages
 * as it holds. An incomplete code or parameter block goes back into the carry buffer, whereas an
 * incomplete data block is read to its end on the spot. The parameter and data buffers are reused
 * from message to message, so a handler must copy what it wants to keep.
 */
#include "remotegate/protocol_parser.h"

#include <algorithm>
#include <cstring>

#include "remotegate/client_sock.h"
#include "remotegate/steady_ms.h"

namespace rgate {

int64_t FieldToNumber(const char* buffer, int offset, int count) {
  int64_t value = 0;
  for (int i = 0; i < count; ++i) {
    char c = buffer[offset + i];
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

CProtocolParser::CProtocolParser(std::span<const tagCODE_ROW> table)
    : table_(table), work_(kWorkBytes), carry_(kCarryBytes) {}

void CProtocolParser::OnRequest(CClientSock&, int, const char*, int, const char*, int) {}

void CProtocolParser::SetLoggedIn(CClientSock& session, bool on) {
  loggedIn_ = on;
  session.SetLoggedIn(on);
}

void CProtocolParser::GrowData(int64_t need, int64_t length) {
  if (static_cast<int64_t>(data_.size()) >= need) return;
  // Doubling keeps the copies few; the announced length bounds the growth.
  const int64_t doubled = std::max<int64_t>(static_cast<int64_t>(data_.size()) * 2, kWorkBytes);
  // Clamp needs need <= length, which ReadData ensures. For a block of 1000 bytes the 64000
  // starting size is cut to 1000.
  data_.resize(static_cast<size_t>(std::clamp(doubled, need, length)));
}

bool CProtocolParser::ReadData(CClientSock& session, const char* have, int64_t haveCount,
                               int64_t length) {
  if (length > (IsLoggedIn() ? kMaxDataBytes : kMaxDataBytesBeforeLogin)) return false;
  int64_t got = std::min(haveCount, length);
  if (got > 0) {
    GrowData(got, length);
    std::memcpy(data_.data(), have, static_cast<size_t>(got));
  }
  // One deadline covers the whole block, so a peer sending a byte at a time cannot extend it.
  const uint64_t deadline = SteadyMs() + requestDeadlineMs_;
  while (got < length) {
    if (session.IsStopping() || session.HasExpired() || SteadyMs() > deadline) return false;
    // Never asks for more than the block still lacks, which leaves the next message's bytes in the
    // stream.
    const int64_t chunk = std::min<int64_t>(length - got, kWorkBytes);
    GrowData(got + chunk, length);
    int n = session.Receive(data_.data() + got, static_cast<int>(chunk), 1);
    // A peer that closes before the block is complete ends the session; a
    // cut-short request is never acted on.
    if (n < 0) return false;
    got += n;
  }
  return true;
}

int CProtocolParser::ReadStep(CClientSock& session) {
  std::memcpy(work_.data(), carry_.data(), static_cast<size_t>(carryCount_));
  int n = session.Receive(work_.data() + carryCount_, kWorkBytes - carryCount_, 1);
  if (session.IsStopping() || n < 0) return 0;
  // Nothing arrived: the carried bytes and their count stay as they are for the next step.
  if (n == 0) return 1;
  const int total = carryCount_ + n;
  int p = 0;
  while (true) {
    const int left = total - p;
    if (left < 2) {
      carryCount_ = left;
      std::memcpy(carry_.data(), work_.data() + p, static_cast<size_t>(left));
      return 1;
    }
    const int index = FindCode(table_, std::string_view(work_.data() + p, 2));
    if (index < 0) {  // unknown code: the rest of this read is dropped
      carryCount_ = 0;
      return 1;
    }
    const tagCODE_ROW& row = table_[static_cast<size_t>(index)];
    if (left - 2 < row.paramBytes) {
      // The carry buffer's size is the limit for a message still waiting for its parameters.
      if (left > kCarryBytes) return 0;
      carryCount_ = left;
      std::memcpy(carry_.data(), work_.data() + p, static_cast<size_t>(left));
      return 1;
    }
    std::memcpy(params_, work_.data() + p + 2, static_cast<size_t>(row.paramBytes));
    const int afterParams = p + 2 + row.paramBytes;
    int64_t length = 0;
    if (row.hasData) {
      // The length field is read inside the parameters only.
      const int width = std::clamp(row.paramBytes - row.lengthOffset, 0, row.lengthWidth);
      length = FieldToNumber(params_, row.lengthOffset, width);
      if (!ReadData(session, work_.data() + afterParams, total - afterParams, length)) return 0;
    }
    if (session.IsStopping()) return 0;
    // data_ may be larger than this block and hold older bytes behind it, so only the first length
    // bytes belong to the message.
    OnRequest(session, index, params_, row.paramBytes, data_.data(), static_cast<int>(length));
    // If the parameters end at 20 in a read of 100, a block of 30 puts the next code at 50; a
    // block of 500 has used up the whole read.
    const int64_t next = afterParams + length;
    if (next >= total) {
      carryCount_ = 0;
      return 1;
    }
    p = static_cast<int>(next);
    if (session.IsStopping()) return 0;
  }
}

}  // namespace rgate
