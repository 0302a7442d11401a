/*
 * Takes events from their raisers into a locked queue and carries out their actions later, when
 * the owner's timer calls the drain. Each record is matched with an action record, checked against
 * the camera's notification hours where the record asks for it, and then run through the buzzer,
 * views, notices, relays, presets, phone and mail. Beeping has a thread of its own, which shares
 * the buzzer state with the drain under beeperLock_. The targets may be null, apart from the
 * clock, which is supplied here if the caller gives none.
 */
#include "recorder/events/event_dispatcher.h"

#include <algorithm>
#include <chrono>

namespace events {

using namespace dvr::config;

namespace {

class SystemClock final : public IEventClock {
 public:
  uint32_t GetTickCount() override { return win::GetTickCount(); }
  void Sleep(uint32_t ms) override { win::Sleep(ms); }
  win::SYSTEMTIME GetLocalTime() override { return win::GetLocalTime(); }
};

constexpr int kMaxRelays = 16;
constexpr int kPresetPairs = 5;
constexpr uint32_t kPresetWait = 200;

}  // namespace

CEventDispatcher::CEventDispatcher(CConfigStore* config, const tagEVENT_TARGETS& targets)
    : config_(config), targets_(targets) {
  if (!targets_.clock) {
    systemClock_ = std::make_unique<SystemClock>();
    targets_.clock = systemClock_.get();
  }
}

CEventDispatcher::~CEventDispatcher() { Stop(); }

void CEventDispatcher::Start(std::string_view address) {
  address_ = address;
  // A second start only takes over the new address; the running beeper stays.
  if (beeper_.joinable()) return;
  beeper_ = std::jthread([this](std::stop_token stop) { BeeperLoop(stop); });
}

void CEventDispatcher::Stop() {
  // Makes a repeated stop harmless, as when the destructor follows an explicit one.
  if (!beeper_.joinable()) return;
  // The beeper's waits take the stop token, so this wakes them and the join need not wait for an
  // alarm.
  beeper_.request_stop();
  beeper_.join();
}

uint32_t CEventDispatcher::Now() { return targets_.clock->GetTickCount(); }

// A silent buzzer costs no wake-ups: the thread sleeps until an alarm notifies it. While the
// buzzer sounds, it looks every 10 ms whether the next beep is due.
void CEventDispatcher::BeeperLoop(std::stop_token stop) {
  constexpr std::chrono::milliseconds kLook{10};
  std::unique_lock lock(beeperLock_);
  while (!stop.stop_requested()) {
    // Only an alarm makes a silent buzzer sound.
    if (!beeperWake_.wait(lock, stop, [&] { return buzzer_.IsSounding(Now()); })) break;
    lock.unlock();  // a beep may take its time
    buzzer_.Step(Now(), targets_.buzzer);
    lock.lock();
    // The condition is never true, so this is a plain 10 ms pause that a stop can cut short.
    beeperWake_.wait_for(lock, stop, kLook, [] { return false; });
  }
}

int CEventDispatcher::PostEvent(const tagALARM_EVENT& event, const tagEVENT_ACTION* posAction) {
  if (!config_) return 0;
  Entry entry{event, nullptr};
  if (posAction) {
    // The queue keeps a copy of its own, so the caller may change or free the record before the
    // drain reaches it.
    auto copy = std::make_shared<tagEVENT_ACTION>();
    copy->CopyFrom(*posAction);
    entry.posAction = std::move(copy);
  }
  {
    std::lock_guard guard(lock_);
    queue_.push_back(std::move(entry));
  }
  // Called with lock_ released, so the callback may itself ask for the queue's length.
  if (wakeOnQueue_) wakeOnQueue_();
  return 1;
}

void CEventDispatcher::QueueEvent(const tagALARM_EVENT& event) {
  {
    std::lock_guard guard(lock_);
    queue_.push_back({event, nullptr});
  }
  if (wakeOnQueue_) wakeOnQueue_();
}

size_t CEventDispatcher::GetQueuedCount() const {
  std::lock_guard guard(lock_);
  return queue_.size();
}

// Runs records in the order they were queued, at most kRecordsPerDrain a call, so that a flood
// cannot hold the thread for good. The lock covers just the removal, which lets raisers go on
// posting while actions run.
int CEventDispatcher::OnDrainTimer() {
  int count = 0;
  while (count < kRecordsPerDrain) {
    Entry entry;
    {
      std::lock_guard guard(lock_);
      if (queue_.empty()) break;
      entry = std::move(queue_.front());
      queue_.pop_front();
    }
    Dispatch(entry);
    targets_.clock->Sleep(1);
    ++count;
  }
  return count;
}

// An event without a camera may notify at any hour, a camera without a record at none. Otherwise
// the table is read by weekday, Sunday being 0, and hour: Monday at 14:20 looks at [1][14].
int CEventDispatcher::IsNotifyHour(int camera) {
  if (camera < 0) return 1;
  const tagCAMERA_CONFIG* record =
      config_ && camera < config_->GetChannelCount() ? config_->GetCameraRecord(camera) : nullptr;
  if (!record) return 0;
  win::SYSTEMTIME now = targets_.clock->GetLocalTime();
  if (now.wDayOfWeek > 6 || now.wHour > 23) return 0;
  return record->notifySchedule[now.wDayOfWeek][now.wHour] ? 1 : 0;
}

void CEventDispatcher::Dispatch(const Entry& entry) {
  if (!config_) return;
  const tagALARM_EVENT& e = entry.event;
  int camera = FirstCamera(e.cameraMask);
  int scheduled = camera >= 0 ? IsNotifyHour(camera) : 0;

  const tagEVENT_ACTION* actions = nullptr;
  if (e.kind == EK_POS) {
    // These events bring their action record along in the queue; without one there is nothing to
    // run.
    actions = entry.posAction.get();
    if (!actions) return;
  } else {
    // Sent before the action record and its schedule are looked at, so neither can hold this
    // notice back.
    if ((e.kind == EK_MOTION || e.kind == EK_SENSOR) && targets_.notices)
      targets_.notices->SendEventNotice(INoticeSender::Target::SpotRouter, e);
    // A sensor's actions are found by sensor number, those of other kinds by the lowest camera in
    // the mask.
    actions = config_->GetActionRecord(e.kind, e.kind == EK_SENSOR ? e.index : camera);
    if (!actions) return;
    if (actions->useSchedule && !scheduled) return;
  }
  int bits = actions->alarm ? actions->alarm->action : e.defaultBits;
  RunActions(e, camera, bits, *actions);
}

// The buzzer comes first because it also needs the end of a condition, to count a video loss down.
// Everything after it runs only for a beginning, and presets, phone and mail only if act is set
// too.
void CEventDispatcher::RunActions(const tagALARM_EVENT& e, int camera, int bits,
                                  const tagEVENT_ACTION& actions) {
  const tagACTION_ALARM* alarm = actions.alarm.get();
  if ((bits & ACTION_BUZZER) && e.act) {
    if (e.kind == EK_CAMERA_MOVE && targets_.buzzer) targets_.buzzer->Tone(3000, 200);
    {
      // Changed under the beeper's lock, so that the alarm cannot fall between its test and its
      // sleep and go unheard.
      std::lock_guard guard(beeperLock_);
      buzzer_.OnAlarm(e.kind, e.state, alarm && alarm->usePcSpeaker, Now());
    }
    beeperWake_.notify_all();
  }
  if (e.state == 0) return;

  if ((bits & ACTION_HIGHLIGHT) && targets_.views) {
    for (int c = 0; c < 32; ++c) {
      if (e.cameraMask & (1u << c)) targets_.views->HighlightView(c);
    }
  }
  if ((bits & ACTION_FULL_SCREEN) && camera >= 0 && e.act && targets_.views)
    targets_.views->ShowCameraAlone(camera);
  if ((bits & ACTION_SPOT_OUT) && camera >= 0 && alarm && targets_.views)
    targets_.views->SetSpotCamera(camera, alarm->dwellTime);
  if ((bits & ACTION_POPUP) && camera >= 0 && e.act && alarm && targets_.views)
    targets_.views->ShowPopup(camera, alarm->popupX, alarm->popupY);
  if (targets_.notices) {
    if (e.kind == EK_LOSS) targets_.notices->SendEventNotice(INoticeSender::Target::RemoteGate, e);
    if ((bits & ACTION_NET_NOTICE) && e.cameraMask && e.act)
      targets_.notices->SendEventNotice(INoticeSender::Target::RemoteGate, e);
  }
  if (actions.relay && targets_.relays) {
    int relays = std::min(config_->GetRelayCount(0), kMaxRelays);
    for (int i = 0; i < relays; ++i) {
      // A mask of 5 pulses relays 0 and 2.
      if (static_cast<uint32_t>(actions.relay->relayMask) & (1u << i))
        targets_.relays->PulseRelay(i, actions.relay->relayDelay);
    }
  }
  if (!e.act) return;
  if (actions.preset && targets_.presets) {
    for (int i = 0; i < kPresetPairs; ++i) {
      int cam = actions.preset->camera[i], preset = actions.preset->preset[i];
      // A negative number marks an unused pair, which is skipped without the wait. Five used pairs
      // hold the draining thread for a full second.
      if (cam < 0 || preset < 0) continue;
      targets_.presets->GoToPreset(cam, preset);
      targets_.clock->Sleep(kPresetWait);
    }
  }
  // The rate limits live in the action record itself, as the notifier
  // expects to find them.
  if (actions.phone) {
    uint32_t now = Now();
    auto& phone = *actions.phone;
    if (IntervalPassed(now, phone.lastDialTick, static_cast<uint32_t>(phone.dialInterval))) {
      if (targets_.notices) targets_.notices->SendPhoneJob(phone, e);
      phone.lastDialTick = SentTick(now);
    }
  }
  if (actions.mail) {
    uint32_t now = Now();
    auto& mail = *actions.mail;
    if (IntervalPassed(now, mail.lastSendTick, static_cast<uint32_t>(mail.sendInterval))) {
      auto result = targets_.notices ? targets_.notices->SendMailJob(mail, e)
                                     : INoticeSender::MailResult::NotSent;
      // A failed snapshot does not use up the interval, so the next event may try the mail again;
      // any other result starts it anew.
      if (result != INoticeSender::MailResult::SnapshotFailed) mail.lastSendTick = SentTick(now);
    }
  }
}

}  // namespace events
