#pragma once
// CNoticeSender: the event notices for the network server ("RemoteGate")
// and the spot-monitor program ("SpotRouter"). Notices are queued, at most
// kQueueLimit (the oldest goes when full), and a thread of their own sends
// them (WM_COPYDATA, record 10), each only when its program's window
// exists; so a program that hangs delays only its notices, never the
// dispatcher or a capture thread. Phone and e-mail jobs are not served.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "recorder/events/event_targets.h"

namespace recorder {

// One notice as the receivers read it: 16 words, the first four filled.
struct tagEVENT_NOTICE {
  int32_t kind = 0;
  uint32_t cameraMask = 0;
  int32_t index = 0;
  int32_t extra = 0;  // 1: the event was raised
  uint32_t reserved[12] = {};
};
static_assert(sizeof(tagEVENT_NOTICE) == 64);

class CNoticeSender final : public events::INoticeSender {
 public:
  static constexpr size_t kQueueLimit = 256;
  static constexpr int kSendTimeoutMs = 2000;

  CNoticeSender();
  ~CNoticeSender() override;
  CNoticeSender(const CNoticeSender&) = delete;
  CNoticeSender& operator=(const CNoticeSender&) = delete;

  void SendEventNotice(Target target, const events::tagALARM_EVENT& event) override;
  void SendPhoneJob(const dvr::config::tagACTION_PHONE&, const events::tagALARM_EVENT&) override {}
  MailResult SendMailJob(const dvr::config::tagACTION_MAIL&, const events::tagALARM_EVENT&) override {
    return MailResult::NotSent;
  }

  // Notices dropped because the queue was full.
  uint64_t dropped() const;
  // Waits until the queue is empty (tests).
  void Flush();

 private:
  struct Pending {
    std::string title;
    tagEVENT_NOTICE notice;
  };
  void Run(std::stop_token stop);

  mutable std::mutex lock_;
  std::condition_variable_any wake_;
  std::condition_variable_any idle_;
  std::deque<Pending> queue_;
  bool sending_ = false;
  uint64_t dropped_ = 0;
  std::jthread thread_;
};

}  // namespace recorder
