/*
 * Sends queued notices and address registrations from one worker thread, so that callers never
 * wait for the network. QueueNotice and QueueRegistration leave work under the mutex and wake the
 * worker; Work takes a due registration first, then one notice at a time. SendOne finds the
 * target, sends the datagram by UDP and pushes the event record to the registered clients. The
 * mutex is released during look-ups, UDP sends and pushes, and Stop joins the worker before its
 * resources are freed.
 */
#include "remotegate/notice_sender.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "remotegate/event_registry.h"
#include "remotegate/icmp_ping.h"
#include "remotegate/relay_client.h"
#include "remotegate/reply_builder.h"
#include "remotegate/server_log.h"

namespace rgate {

using dvr::records::tagEVENT_NOTICE;

CNoticeSender::CNoticeSender(CEventRegistry& registry, EventPush push, NoticeTiming timing)
    : registry_(registry), push_(std::move(push)), timing_(timing) {}

CNoticeSender::~CNoticeSender() { Stop(); }

void CNoticeSender::Start(const NotifySettings& settings, TargetCheck check) {
  // With the old worker joined, the members below can be set without the lock.
  Stop();
  settings_ = settings;
  check_ = std::move(check);
  if (!check_) {
    const int method = settings_.method;
    // The default look-up, used when the caller gives none: a relay query, a dial-up link or the
    // fixed address, depending on the method.
    check_ = [this, method](std::string& target) {
      if (method == kNotifyRelayQuery) return QueryRelayTarget(target);
      if (method == kNotifyDialUp) return DialTarget(target);
      target = settings_.address;
      return true;
    };
  }
  queue_.Reset();
  states_ = {};
  target_.clear();
  // Makes the first notice look up its target at once.
  checked_ = false;
  std::lock_guard lock(mutex_);
  stop_ = false;
  worker_ = std::thread(&CNoticeSender::Work, this);
}

// Can be called repeatedly. The flag is set under the mutex so that the worker cannot miss it
// between its test and its wait; the queue, link and socket are released only after the join,
// because the worker uses them.
void CNoticeSender::Stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
  queue_.Reset();
  if (dialUp_) dialUp_->HangUp();
  dialUp_.reset();
  if (udp_ >= 0) ::close(udp_);
  udp_ = -1;
}

// False means the notice was not taken, because the sender is stopped or the queue refused it.
bool CNoticeSender::QueueNotice(const tagEVENT_NOTICE& notice) {
  {
    std::lock_guard lock(mutex_);
    if (stop_ || !queue_.Push(sizeof notice, &notice)) return false;
  }
  wake_.notify_all();
  return true;
}

// Several calls before the worker gets to it merge into one registration.
void CNoticeSender::QueueRegistration() {
  {
    std::lock_guard lock(mutex_);
    registrationDue_ = true;
  }
  wake_.notify_all();
}

bool CNoticeSender::QueryRelayTarget(std::string& target) const {
  if (settings_.serverAddress.empty()) return false;
  constexpr int kQueryTimeoutMs = 3000;
  return CRelayClient().QueryAddress(settings_.serverAddress, settings_.relayPort,
                                     settings_.address, '1', target, kQueryTimeoutMs) >= 1;
}

// Tries the cheapest route first: a link that is already up, then a peer that answers a ping, and
// only then a new call. The target is the third address unless the ping succeeds, which makes it
// the second.
bool CNoticeSender::DialTarget(std::string& target) {
  const std::string* a = settings_.dialAddresses;
  target = a[2];
  if (IsLocalAddress(a[3])) return true;  // the link is up
  constexpr int kPingBytes = 32;
  constexpr int kPingTimeoutMs = 1000;
  if (IsLocalAddress(a[0]) && CIcmpPing().Ping(a[1], kPingBytes, kPingTimeoutMs) >= 0) {
    target = a[1];
    return true;
  }
  if (!dialUp_)
    dialUp_ = dialup::MakeDialUp(settings_.dialDevice, settings_.dialAnswer,
                                 [](const std::string& line) { AppendServerLog("DialUp", line); });
  dialUp_->Prepare();
  // Ends any earlier call before a new one is dialled.
  dialUp_->HangUp();
  return dialUp_->Dial("kvx service", settings_.address, settings_.dialUser,
                       settings_.dialPassword);
}

void CNoticeSender::Work() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    if (registrationDue_) {
      // Cleared before unlocking, so that a registration requested during the network call is kept
      // for the next round.
      registrationDue_ = false;
      lock.unlock();
      // Not repeated when it fails: the next interval tries again.
      (void)CRelayClient().RegisterAddress(settings_.serverAddress, settings_.relayPort,
                                           settings_.mainCode, '0', settings_.siteName);
      lock.lock();
      continue;
    }
    // The queue was found empty under this same lock, so no wake-up is lost; a spurious one merely
    // runs the loop again.
    if (!SendOne(lock)) wake_.wait(lock);
  }
}

// Called and left with the lock held. False means that the queue was empty, true that a notice was
// taken, even if it was then dropped.
bool CNoticeSender::SendOne(std::unique_lock<std::mutex>& lock) {
  tagEVENT_NOTICE notice;
  if (queue_.Pop(&notice) == 0) return false;
  lock.unlock();
  // A failed look-up drops the notice in hand; the next one is sent to the
  // target found last.
  if (IsTargetKnown()) {
    // Reached only with a usable target: a dropped notice leaves the relay states as they were, so
    // the change it carried can go out with a later one.
    const NoticeWords words = states_.Words(notice);
    const std::string text = NoticeText(settings_.method, settings_.mainCode);
    const win::SYSTEMTIME now = win::GetLocalTime();
    // The registered clients get their record even when the datagram is not sent.
    if (!target_.empty() && settings_.enabled)
      SendDatagram(BuildNoticeDatagram(words, text, now));
    lock.lock();
    PushToRegistered(BuildEventRecord(words, text, now), lock);
  } else {
    lock.lock();
  }
  return true;
}

// The time is stored before the look-up, so a failed one is not tried again until checkPeriod has
// passed. Until then this returns true, and target_ is the last one found, or empty if there was
// none.
bool CNoticeSender::IsTargetKnown() {
  const auto now = std::chrono::steady_clock::now();
  if (checked_ && now - lastCheck_ <= timing_.checkPeriod) return true;
  checked_ = true;
  lastCheck_ = now;
  std::string target;
  if (!check_(target)) return false;
  target_ = target.substr(0, 255);
  return true;
}

void CNoticeSender::SendDatagram(const std::string& datagram) {
  // Opened at the first datagram and kept until Stop; a failure is tried again with the next
  // datagram.
  if (udp_ < 0) udp_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (udp_ < 0) return;
  SendTo(target_, settings_.port, datagram);
  // The second port applies to the main target only.
  if (settings_.secondPort != 0) SendTo(target_, settings_.secondPort, datagram);
  for (const std::string& further : settings_.further)
    if (!further.empty()) SendTo(further, settings_.port, datagram);
}

void CNoticeSender::SendTo(const std::string& host, int port, const std::string& datagram) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return;
  // Only the first address found is used, copied out because the list is freed next. The AF_INET
  // hint makes the cast valid.
  sockaddr_in to = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  ::freeaddrinfo(found);
  to.sin_port = htons(static_cast<uint16_t>(port));
  // An address that cannot be reached is not reported: the next is tried.
  (void)::sendto(udp_, datagram.data(), datagram.size(), MSG_NOSIGNAL,
                 reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

// Serves the clients one after another, waiting for each one's acknowledgement for at most
// ackPolls rounds. Expects the lock held and returns with it held.
void CNoticeSender::PushToRegistered(const std::string& record,
                                     std::unique_lock<std::mutex>& lock) {
  for (uint64_t id : registry_.Ids()) {
    if (stop_) break;
    const auto address = registry_.Begin(id);  // an aged-out entry goes here
    if (!address) continue;
    // A slow client must not block QueueNotice or Stop, so the push runs unlocked.
    lock.unlock();
    const bool sent = push_ && push_(*address, record);
    lock.lock();
    if (!sent) continue;
    for (int poll = 0; poll < timing_.ackPolls && !stop_; ++poll) {
      if (registry_.IsAcknowledged(id)) break;
      // The predicate tests only stop_, so Stop ends the wait early, while an acknowledgement is
      // noticed at the next round.
      wake_.wait_for(lock, timing_.ackPoll, [this] { return stop_; });
    }
  }
  // Also reached when a stop breaks off the loop.
  registry_.EndWalk();
}

}  // namespace rgate
