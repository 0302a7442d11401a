// The login "FA" and the hello "DA" of the main port.

#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

#include "common/scramble.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"
#include "remotegate/client_sock.h"
#include "remotegate/protocol_tables.h"
#include "remotegate/reply_builder.h"
#include "remotegate/request_processor.h"
#include "common/records/rgate_records.h"
#include "remotegate/server_context.h"
#include "remotegate/steady_ms.h"

using dvr::ScrambleKey;
using dvr::UnscrambleText;
using dvr::kDefaultScrambleBase;

namespace rgate {
namespace {

constexpr size_t kNameBytes = 20;
constexpr size_t kPasswordBytes = 17;
constexpr size_t kMarkOffset = 37;

// A text field of the login, which may fill its bytes without a terminating
// zero: plain, or scrambled under `key`. After a scrambled text the padding
// may have been left zero or scrambled too, so trailing zero bytes are
// dropped before the rest is unscrambled, and the text ends at its first
// zero only once it is plain.
std::string LoginField(const char* bytes, size_t size, const ScrambleKey* key) {
  if (!key) return std::string(bytes, strnlen(bytes, size));
  std::string_view raw(bytes, size);
  while (!raw.empty() && raw.back() == '\0') raw.remove_suffix(1);
  std::string text = UnscrambleText(*key, raw);
  text.resize(strnlen(text.c_str(), text.size()));
  return text;
}

// `text` cut or zero-padded to `width` bytes.
std::string FixedWidth(const std::string& text, size_t width) {
  std::string field = text.substr(0, width);
  field.resize(width, '\0');
  return field;
}

// The point-of-sale button flag of the configurator's skin file.
char PosButtonFlag() {
  const auto file = win::ToNativePath((win::ProgramFolder() / "Skin" / "Configurator.ini").string());
  return static_cast<char>(win::GetPrivateProfileInt("ID_BTN_POS", "USE", 0, file));
}

// Waits `delay`, or less when the session is asked to stop.
void HoldBack(CClientSock& session, std::chrono::milliseconds delay) {
  const auto until = std::chrono::steady_clock::now() + delay;
  while (!session.IsStopping() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace

void CRequestProcessor::OnLogin(CClientSock& session, const char* params) {
  const std::string address = session.GetPeerAddress();
  CNetSettings& settings = context_.settings;
  CLoginGuard& guard = context_.loginGuard;
  // The attempt counts against the address before its password is checked;
  // a locked-out address gets no check at all.
  if (!guard.BeginAttempt(address)) {
    LogOut(session);
    RefuseLogin(session, address);
    return;
  }
  // The name and password are never logged, nor kept past this call.
  const ScrambleKey loginKey{settings.GetLoginKey(), kDefaultScrambleBase};
  const ScrambleKey* key =
      static_cast<uint8_t>(params[kMarkOffset]) == loginKey.key ? &loginKey : nullptr;
  const std::string name = LoginField(params, kNameBytes, key);
  std::string password = LoginField(params + kNameBytes, kPasswordBytes, key);
  LoginGrant grant;
  const bool granted = settings.CheckUserLogin(name, password, grant);
  std::fill(password.begin(), password.end(), '\0');
  if (!granted) {
    LogOut(session);
    ++failedLogins_;
    HoldBack(session, guard.RecordFailure(address, name));
    RefuseLogin(session, address);
    return;
  }
  guard.RecordSuccess(address, name);
  failedLogins_ = 0;
  grant_ = grant;
  loginMs_ = SteadyMs();
  session.SetRights(grant_.rights);
  SetLoggedIn(session, true);
  session.SetIdleTimeout(settings.GetIdleTimeoutMs());
  // The login deadline gives way to the user's own time limit, if any.
  session.SetTimeLimit(grant_.timeLimitMs);
  SendLoginNotice(name, address);
  SendLoginReply(session, grant_.timeLimitMs > 0 ? "OO" : "OK");
}

void CRequestProcessor::RefuseLogin(CClientSock& session, const std::string& address) {
  SendLoginReply(session, "NO");
  if (failedLogins_ >= context_.loginGuard.Policy().failuresPerSession ||
      context_.loginGuard.IsLockedOut(address))
    session.RequestStop();
}

void CRequestProcessor::LogOut(CClientSock& session) {
  // A client that was logged in gets the login time-out anew; one that was
  // not keeps the deadline it had, failed logins do not extend it.
  if (IsLoggedIn()) StartLoginClock(session, context_.settings);
  SetLoggedIn(session, false);
  session.SetRights({});
  session.SetWantsEvents(false);
  grant_ = LoginGrant{};
  context_.liveTickets.Remove(ticketKey_);
  ticketKey_ = 0;
  session.ForgetSessionKey();
}

void StartLoginClock(CClientSock& session, const CNetSettings& settings) {
  session.SetIdleTimeout(0);
  session.SetTimeLimit(settings.GetLoginTimeoutMs());
}

void CRequestProcessor::SendLoginReply(CClientSock& session, const char* result) {
  const bool wide = context_.settings.GetCameraCount() == 32;
  SendReply(session, wide ? RPL_FZ : RPL_FA,
            {std::string_view(result, 2), FixedWidth(grant_.rights, wide ? 12 : 10),
             std::string(50, '\0')});
}

void CRequestProcessor::SendLoginNotice(const std::string& user, const std::string& address) {
  const std::string text = user + "," + address;
  if (context_.loginNotices.ShouldSend(text, static_cast<long long>(std::time(nullptr))))
    context_.recorder.SendRecord(CDS_REMOTE_LOGIN, text);
}

void CRequestProcessor::OnHello(CClientSock& session) {
  const int count = context_.settings.GetCameraCount();
  std::string states;
  tagLIVE_TICKET ticket;
  for (int i = 0; i < count; ++i) {
    const bool shown = IsCameraShown(i);
    states += shown ? '1' : '0';
    ticket.cameraFlags[i] = shown;
  }
  // Every hello hands out a fresh key; the old one's ticket goes.
  context_.liveTickets.Remove(ticketKey_);
  const uint32_t key = session.GetSessionKey(true);
  ticket.sessionKey = key;
  ticket.timeLimitMs = grant_.timeLimitMs;
  ticket.deadlineMs = grant_.timeLimitMs ? loginMs_ + grant_.timeLimitMs : 0;
  const std::string peer = session.GetPeerAddress();
  peer.copy(ticket.peerAddress, sizeof ticket.peerAddress - 1);
  ticketKey_ = context_.liveTickets.Enter(ticket) ? key : 0;

  char keyBytes[4];
  for (int i = 0; i < 4; ++i) keyBytes[i] = static_cast<char>((key >> (8 * i)) & 0xFF);
  const char posFlag = PosButtonFlag();
  SendReply(session, count == 32 ? RPL_DZ : RPL_DA,
            {"V1009", std::string_view(keyBytes, 4), std::string(2, '\0'),
             std::string_view(&posFlag, 1), std::string_view("V1009\0", 6), Padded(count, 8),
             "11", "00", states});
}

}  // namespace rgate
