/*
 * Cuts a setup connection's byte stream into requests, each a two-character code, fixed parameters
 * and for some a data block, and passes them to the setup service. ReadStep works through the
 * complete requests in the carry buffer and keeps an unfinished tail for its next call. It returns
 * 0 on a stop, a failed read or a refused request, otherwise 1. The rights come from the main
 * sessions of the same peer address and are looked up again for each request.
 */
#include "remotegate/setup_session.h"

#include <algorithm>
#include <cstring>

#include "remotegate/reply_builder.h"
#include "remotegate/session_list.h"
#include "remotegate/setup_service.h"
#include "remotegate/steady_ms.h"
#include "remotegate/user_table.h"

namespace rgate {
namespace {

constexpr int kReadSeconds = 2;

}  // namespace

CSetupParser::CSetupParser(SetupPortLinks& links)
    : CProtocolParser(SetupCodes()), links_(links), buffer_(kCarryBytes) {}

int64_t CSetupParser::DataLength(int index, const char* params) const {
  uint32_t declared = 0;
  std::memcpy(&declared, params, sizeof declared);
  // Widened so that a declared 3,000,000,000 stays positive and fails the limit, and so that
  // length - 4 may drop below zero without wrapping.
  const int64_t length = declared;
  if (index == SET_AA) return length <= int64_t{CSetupService::kMaxConfigBytes} ? length : -1;
  if (index == SET_EE) {
    // A user table is 4 bytes plus whole entries: a length of 4 is an empty table, while 3 is
    // refused.
    const int64_t entries = (length - 4) / int64_t{sizeof(tagUSERENTRY)};
    const bool whole = length >= 4 && (length - 4) % int64_t{sizeof(tagUSERENTRY)} == 0;
    return whole && entries <= kMaxUserEntries ? length : -1;
  }
  return 0;
}

bool CSetupParser::ReadData(CClientSock& session, const char* have, int haveCount,
                            int64_t length) {
  data_.resize(static_cast<size_t>(length));
  // With 100 bytes buffered of a 1000-byte block, 100 are copied and 900 received. Bytes beyond
  // the block stay in the carry buffer as the next request.
  int64_t got = std::min<int64_t>(haveCount, length);
  if (got > 0) std::memcpy(data_.data(), have, static_cast<size_t>(got));
  // One deadline covers the whole block, so a slow trickle of bytes does not extend it.
  const uint64_t deadline = SteadyMs() + links_.dataDeadlineMs;
  while (got < length) {
    if (session.IsStopping() || session.HasExpired() || SteadyMs() > deadline) return false;
    const int n = session.Receive(data_.data() + got,
                                  static_cast<int>(std::min<int64_t>(length - got, 65536)), 1);
    if (n < 0) return false;
    got += n;
  }
  return true;
}

int CSetupParser::ReadStep(CClientSock& session) {
  const int n = session.Receive(buffer_.data() + count_, kCarryBytes - count_, kReadSeconds);
  if (session.IsStopping() || n < 0) return 0;
  if (n == 0) return 1;
  int total = count_ + n;
  int p = 0;
  for (;;) {
    const int left = total - p;
    if (left < 2) break;
    const int index = FindSetupCode(std::string_view(buffer_.data() + p, 2));
    if (index < 0) {  // everything buffered is thrown away
      count_ = 0;
      return 1;
    }
    const AddressRights rights = links_.mainSessions.CommonRights(session.GetPeerAddress());
    const bool served = rights.loggedIn && rights.admin && rights.setup;
    if (!served && index != SET_NT) return 0;
    // The session's login state follows the rights in both directions, so it is also withdrawn
    // when they lapse.
    if (served != IsLoggedIn()) SetLoggedIn(session, served);
    const tagCODE_ROW& row = SetupCodes()[static_cast<size_t>(index)];
    // The code is not consumed yet; it is read again once its parameters have arrived.
    if (left - 2 < row.paramBytes) break;
    std::memcpy(params_, buffer_.data() + p + 2, static_cast<size_t>(row.paramBytes));
    const int afterParams = p + 2 + row.paramBytes;
    int64_t length = 0;
    if (row.hasData) {
      length = DataLength(index, params_);
      if (length < 0) return 0;
      if (!ReadData(session, buffer_.data() + afterParams, total - afterParams, length)) return 0;
    }
    // A stop that came during the data read drops the request before it installs anything.
    if (session.IsStopping()) return 0;
    Handle(session, index);
    const int64_t next = afterParams + length;
    // With total 50 and afterParams 6, a length of 1000 gives 1006 and uses up the buffer, while
    // 20 goes on at byte 26.
    if (next >= total) {
      count_ = 0;
      return 1;
    }
    p = static_cast<int>(next);
  }
  count_ = total - p;
  // The ranges may overlap, hence memmove.
  std::memmove(buffer_.data(), buffer_.data() + p, static_cast<size_t>(count_));
  return 1;
}

void CSetupParser::SendFile(CClientSock& session, int reply, const std::string& bytes) {
  // The size goes ahead as its own reply, and no file bytes follow if that fails.
  const std::string digits = Padded(static_cast<long long>(bytes.size()), 10);
  if (SendReply(session, reply, {digits}) <= 0) return;
  (void)SendPieces(session, kPieceBytes, static_cast<int>(bytes.size()), bytes.data());
}

void CSetupParser::Handle(CClientSock& session, int index) {
  CSetupService& service = links_.service;
  const std::string peer = session.GetPeerAddress();
  // The buffer keeps its size from the last upload, so the view has meaning only for codes that
  // carry data.
  const std::string_view data(data_.data(), data_.size());
  switch (index) {
    case SET_CC:
      if (auto text = service.GetConfig()) SendFile(session, RPL_AA, *text);
      break;
    case SET_AA:
      (void)service.PutConfig(data, peer);
      break;
    case SET_DD:
      if (auto file = service.ExportUsers()) SendFile(session, RPL_EE, *file);
      break;
    case SET_EE:
      (void)service.ImportUsers(data, peer);
      std::fill(data_.begin(), data_.end(), '\0');  // the passwords it carried
      break;
    case SET_NT:
      (void)SendReply(session, RPL_ST, {});
      break;
    default:
      break;
  }
}

}  // namespace rgate
