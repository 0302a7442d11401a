#pragma once
// Passes the recorder's event notices on to remote monitoring clients: a UDP
// datagram to the notice target (on NETPORT4, and NETPORT8 when set) and to
// NotifyIP2..NotifyIP10, and an "EM" record to each registered client, whose
// acknowledgement it awaits for up to 2 s before the next one. It runs on a
// worker thread of its own, so neither those waits nor the target's look-up
// hold up the intake of the recorder's records. The target is looked up
// again at most every 180 s, only while notices flow.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "common/records/program_records.h"
#include "common/ring_queue.h"
#include "platform/dialup/dialup.h"
#include "remotegate/notice_datagram.h"
#include "remotegate/notify_settings.h"

namespace rgate {

class CEventRegistry;

// How long a registered client has to acknowledge ("EM") and how often the
// target is looked up again.
struct NoticeTiming {
  std::chrono::milliseconds ackPoll{10};
  int ackPolls = 200;
  std::chrono::milliseconds checkPeriod{180000};
};

class CNoticeSender {
 public:
  static constexpr uint32_t kQueueSlots = 50;
  // Sends an "EM" record to the registered clients at an address; true when
  // one of them got it.
  using EventPush = std::function<bool(const std::string& address, const std::string& record)>;
  // Finds the notice target; false when it cannot be found now.
  using TargetCheck = std::function<bool(std::string& target)>;

  CNoticeSender(CEventRegistry& registry, EventPush push, NoticeTiming timing = {});
  ~CNoticeSender();
  CNoticeSender(const CNoticeSender&) = delete;
  CNoticeSender& operator=(const CNoticeSender&) = delete;

  // Empties the queue and starts the worker. Without a check of its own the
  // target is the configured address (methods other than dial-up and the
  // relay query, which need a check).
  void Start(const NotifySettings& settings, TargetCheck check = {});
  void Stop();
  // False when the queue is full (the notice is dropped) or not started.
  bool QueueNotice(const dvr::records::tagEVENT_NOTICE& notice);
  // Registers this server's address at the relay server, on the worker.
  void QueueRegistration();

 private:
  void Work();
  // Takes one notice from the queue and passes it on; false when empty.
  bool SendOne(std::unique_lock<std::mutex>& lock);
  bool IsTargetKnown();
  void SendDatagram(const std::string& datagram);
  void SendTo(const std::string& host, int port, const std::string& datagram);
  // The relay server's answer for the notify address (the relay query).
  bool QueryRelayTarget(std::string& target) const;
  // The dial-up addresses: the link already up, a peer that answers the
  // ping, or a dial.
  bool DialTarget(std::string& target);
  void PushToRegistered(const std::string& record, std::unique_lock<std::mutex>& lock);

  CEventRegistry& registry_;
  EventPush push_;
  NoticeTiming timing_;
  NotifySettings settings_;
  TargetCheck check_;
  dvr::CRingQueue queue_{kQueueSlots, sizeof(dvr::records::tagEVENT_NOTICE)};
  CNoticeStates states_;
  std::string target_;
  bool checked_ = false;
  std::chrono::steady_clock::time_point lastCheck_{};
  int udp_ = -1;
  std::unique_ptr<dialup::IDialUp> dialUp_;  // made at the first dial

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = true;
  bool registrationDue_ = false;
  std::thread worker_;
};

}  // namespace rgate
