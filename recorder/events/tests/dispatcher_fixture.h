/*
 * Gives the dispatcher tests a complete setup without hardware or real waiting. Load writes a
 * configuration file, reads it into the store and builds a dispatcher whose targets are all one
 * Recorder, with a FakeClock for time. Run then posts an event, drains the queue on the test's own
 * thread and returns the lines that the actions left behind. Tests compare those lines, so they
 * check the order of actions as well as their arguments.
 */
#pragma once
// A dispatcher on a configuration of the test's own text, with every action
// recorded as a line of text and a clock the test moves by hand.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/config/config_file.h"
#include "common/config/config_store.h"
#include "platform/win/tests/temp_root.h"
#include "recorder/events/event_dispatcher.h"

namespace events {

class FakeClock : public IEventClock {
 public:
  uint32_t GetTickCount() override { return tick; }
  // Sleeping only moves the tick, so the dispatcher's pauses show up in later ticks: presets 200
  // ms apart are recorded at 1000, 1200 and so on.
  void Sleep(uint32_t ms) override {
    tick += ms;
    slept += ms;
  }
  win::SYSTEMTIME GetLocalTime() override { return local; }
  uint32_t tick = 1000;
  uint64_t slept = 0;
  // The third value is the day of the week, counted from Sunday as 0, and the day of the month
  // follows it.
  win::SYSTEMTIME local{2026, 12, 6, 19, 14, 0, 0, 0};  // Saturday 14:00
};

// One object stands behind all five interfaces, so actions of different sorts land in a single
// list in the order they ran. The preset, phone and mail methods read `clock`, which must be set
// before they are called; Load does that.
class Recorder : public IViewActions, public IRelayOutput, public IPresetControl,
                 public INoticeSender, public IBuzzer {
 public:
  void HighlightView(int c) override { Add("highlight " + std::to_string(c)); }
  void ShowCameraAlone(int c) override { Add("full " + std::to_string(c)); }
  void SetSpotCamera(int c, int ms) override {
    Add("spot " + std::to_string(c) + " " + std::to_string(ms));
  }
  void ShowPopup(int c, int x, int y) override {
    Add("popup " + std::to_string(c) + " " + std::to_string(x) + "," + std::to_string(y));
  }
  void PulseRelay(int r, int ms) override {
    Add("relay " + std::to_string(r) + " " + std::to_string(ms));
  }
  void GoToPreset(int c, int p) override {
    Add("preset " + std::to_string(c) + " " + std::to_string(p) + " at " +
        std::to_string(clock->tick));
  }
  void SendEventNotice(Target t, const tagALARM_EVENT& e) override {
    Add(std::string(t == Target::RemoteGate ? "remotegate" : "spotrouter") + " kind " +
        std::to_string(e.kind));
  }
  void SendPhoneJob(const dvr::config::tagACTION_PHONE&, const tagALARM_EVENT&) override {
    Add("phone at " + std::to_string(clock->tick));
  }
  MailResult SendMailJob(const dvr::config::tagACTION_MAIL&, const tagALARM_EVENT&) override {
    // The attempt is recorded whatever mailResult says, so tests can count retries after a
    // failure.
    Add("mail at " + std::to_string(clock->tick));
    return mailResult;
  }
  void Tone(int hz, int ms) override { Add("tone " + std::to_string(hz) + " " + std::to_string(ms)); }
  void SystemExclamation() override { Add("exclamation"); }

  void Add(std::string line) { lines.push_back(std::move(line)); }
  std::vector<std::string> Take() { return std::exchange(lines, {}); }

  std::vector<std::string> lines;
  FakeClock* clock = nullptr;
  MailResult mailResult = MailResult::Sent;
};

class DispatcherTest : public ::testing::Test {
 protected:
  // Loads a [System] of 4 cameras, 4 relays and 4 sensors, where `system`
  // keys (which come first, and so win) do not say otherwise, then the
  // sections of `text`, and builds the dispatcher.
  void Load(const std::string& text, const std::string& system = "") {
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the store loads it. Opening it truncates the file, which lets a test call Load again
    // with other text.
    std::ofstream(dvr::config::ConfigFilePath(), std::ios::binary)
        << "[System]\n" << system
        << "BD_CHANNEL=4\nRelayCount=4\nRelayExCount=0\nSensorCount=4\n" << text;
    store_.SetFilePath("halvane.dat");
    store_.Load();
    actions_.clock = &clock_;
    tagEVENT_TARGETS targets{&actions_, &actions_, &actions_, &actions_, &actions_, &clock_};
    dispatcher_ = std::make_unique<CEventDispatcher>(&store_, targets);
  }
  static tagALARM_EVENT Event(int kind, uint32_t mask, int state, int act, int index = -1,
                              int defaultBits = 0) {
    tagALARM_EVENT e;
    e.kind = kind;
    e.cameraMask = mask;
    e.state = state;
    e.act = act;
    e.index = index;
    e.defaultBits = defaultBits;
    return e;
  }
  // Posts and drains one event; gives the actions it ran.
  std::vector<std::string> Run(const tagALARM_EVENT& e) {
    dispatcher_->PostEvent(e);
    // A drain takes up to 21 records, so events a test posted earlier and did not drain would add
    // their lines to this result.
    dispatcher_->OnDrainTimer();
    return actions_.Take();
  }

  TempRoot root_;
  dvr::config::CConfigStore store_;
  FakeClock clock_;
  Recorder actions_;
  // Declared last so that it is destroyed first, while the store, clock and recorder it points to
  // still exist.
  std::unique_ptr<CEventDispatcher> dispatcher_;
};

}  // namespace events
