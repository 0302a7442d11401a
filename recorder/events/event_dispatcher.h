#pragma once
// CEventDispatcher: the recorder's event queue and the actions of each event.
//
// Raisers on any thread post a copy of their record (PostEvent); the core
// calls OnDrainTimer on the user-interface thread from a 100 ms single-shot
// timer that it arms again after each call, so the period is 100 ms plus the
// time the actions took (and holds while the queue is empty, woken by the
// queue's waker). Each call dispatches at most 21 records, 1 ms apart.
// A beeper thread of its own sounds the buzzer; it sleeps while the buzzer
// is silent.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "common/config/config_store.h"
#include "recorder/events/alarm_event.h"
#include "recorder/events/event_buzzer.h"
#include "recorder/events/event_targets.h"

namespace events {

class CEventDispatcher {
 public:
  static constexpr int kRecordsPerDrain = 21;
  static constexpr uint32_t kDrainPeriod = 100;

  CEventDispatcher(dvr::config::CConfigStore* config, const tagEVENT_TARGETS& targets);
  ~CEventDispatcher();
  CEventDispatcher(const CEventDispatcher&) = delete;
  CEventDispatcher& operator=(const CEventDispatcher&) = delete;

  // Starts and stops the beeper thread (records queue before Start as well).
  // `address` is the recorder's network address text, which the mail
  // notices carry.
  void Start(std::string_view address = {});
  void Stop();
  const std::string& address() const { return address_; }

  // 0 without queuing when there is no configuration store; else 1. A
  // point-of-sale event (EK_POS) carries its device's action record with it,
  // so that it runs with its own actions whatever is posted after it; the
  // device's event code belongs in the index, never in the default bits.
  int PostEvent(const tagALARM_EVENT& event,
                const dvr::config::tagEVENT_ACTION* posAction = nullptr);
  // The same without the check; for in-process callers only (records never
  // come from another process by pointer).
  void QueueEvent(const tagALARM_EVENT& event);
  // Called on the poster's thread after a record joined the queue, without
  // the queue's lock, for the core to wake its drain timer (set before
  // records come).
  void SetQueueWaker(std::function<void()> wake) { wakeOnQueue_ = std::move(wake); }

  // The operator selected a camera.
  void SilenceBuzzer() { buzzer_.Silence(); }
  // 1 for a negative camera; 0 without a camera record; else its NotifyDay
  // flag for the current weekday and hour.
  int IsNotifyHour(int camera);

  // Dispatches up to 21 queued records; gives how many.
  int OnDrainTimer();
  size_t GetQueuedCount() const;
  const CEventBuzzer& GetBuzzer() const { return buzzer_; }

 private:
  struct Entry {
    tagALARM_EVENT event;
    std::shared_ptr<const dvr::config::tagEVENT_ACTION> posAction;
  };

  void Dispatch(const Entry& entry);
  void RunActions(const tagALARM_EVENT& e, int camera, int bits,
                  const dvr::config::tagEVENT_ACTION& actions);
  void BeeperLoop(std::stop_token stop);
  uint32_t Now();

  dvr::config::CConfigStore* config_;
  tagEVENT_TARGETS targets_;
  std::string address_;
  std::unique_ptr<IEventClock> systemClock_;
  mutable std::mutex lock_;
  std::deque<Entry> queue_;
  std::function<void()> wakeOnQueue_;
  CEventBuzzer buzzer_;
  std::mutex beeperLock_;  // an alarm wakes the sleeping beeper under it
  std::condition_variable_any beeperWake_;
  std::jthread beeper_;
};

}  // namespace events
