// Card events of the STAR and ITDC reader controls: their texts, the
// cameras they reach, and the controls' open and close sequences.

#include "collector/card_events.h"

#include <gtest/gtest.h>

#include "collector/reader_controls.h"

using namespace collector;

namespace {

// Checks card events from the reader's raw fields to the text and the camera mask, then the reader
// controls that deliver such events. The formatting tests compare plain function results with
// tables. The control tests give CReaderControls a factory that makes NotedControl objects, whose
// calls end up as strings in lists owned by the test, so a whole open or close sequence can be
// compared at once. Events go the other way: the test keeps the sink handed to the factory and
// fires it as the control would.
TEST(CardEvents, TextsTable) {
  const struct {
    ReaderFamily family;
    // The braces give card, date, time and status code, in this order. For Star the letter in
    // 12a34 comes out as a blank, while Itdc keeps the card number as it is.
    CardEvent event;
    bool xml;
    const char* text;
  } cases[] = {
      {ReaderFamily::Star, {"12a34", "20040115", "093005", "2"}, false,
       "12 34 2004/01/15 09:30:05 Invalid timeschedule"},
      {ReaderFamily::Itdc, {"12a34", "20040115", "093005", "0"}, false,
       "12a34 2004/01/15 09:30:05 Valid ID"},
      {ReaderFamily::Star, {"77", "20040115", "093005", "8"}, true,
       "<STAR><EventCardID>77</EventCardID><EventDate>2004/01/15</EventDate><EventTime>09:30:05"
       "</EventTime><EventStatus>Duress mode</EventStatus></STAR>"},
      {ReaderFamily::Itdc, {"77", "20040115", "093005", "3"}, true,
       "<ITDC><EventCardID>77</EventCardID><EventDate>2004/01/15</EventDate><EventTime>09:30:05"
       "</EventTime><EventStatus>anti-passback error(in)</EventStatus></ITDC>"},
      // An unknown code still goes, with an empty status.
      {ReaderFamily::Itdc, {"5", "20040115", "093005", "9"}, false, "5 2004/01/15 09:30:05 "},
      {ReaderFamily::Itdc, {"5", "20040115", "093005", "10"}, false, "5 2004/01/15 09:30:05 "},
      // Dates and times too short to cut go as received.
      {ReaderFamily::Star, {"5", "2004011", "0930", "1"}, false, "5 2004011 0930 Invalid ID"},
      {ReaderFamily::Star, {"5", "", "", "1"}, false, "5   Invalid ID"},
  };
  // A full date is cut 4-2-2 and a full time 2-2-2, so 20040115 and 093005 become 2004/01/15 and
  // 09:30:05. The parts are joined by single blanks even when empty, which is why an empty date
  // and time leave three blanks in a row.
  for (const auto& c : cases) EXPECT_EQ(FormatCardEvent(c.family, c.event, c.xml), c.text);
  const char* statuses[] = {"Valid ID",         "Invalid ID",       "Invalid timeschedule",
                            "anti-passback error(in)", "anti-passback error(out)",
                            "Password error",   "Access door error", "Finger error",
                            "Duress mode"};
  // The position in the list is the code, passed as text. The code 10 in the table above has no
  // status, so the whole string counts and not just its first digit, which would give Invalid ID.
  for (int code = 0; code <= 8; ++code)
    EXPECT_EQ(CardStatusText(std::to_string(code)), statuses[code]);
}

TEST(CardEvents, AnItdcEventReachesOnlyTheCamerasOfItsReaderAndDoor) {
  // Cameras 0-3 in the mask, 4 outside it; DeviceID is the reader + 1.
  const std::vector<CameraRecord> cameras = {{1, 1}, {1, 2}, {2, 1}, {1, 1}, {1, 1}};
  CardEvent event;
  event.reader = 0;
  event.subDevice = 1;
  // Reader 0 means DeviceID 1, so with door 1 cameras 0, 3 and 4 match. Camera 4 is outside the
  // mask 0b01111, which leaves bits 0 and 3, or 0b01001.
  EXPECT_EQ(ItdcCameraMask(0b01111, cameras, event), 0b01001u);
  event.subDevice = 3;
  EXPECT_EQ(ItdcCameraMask(0b01111, cameras, event), 0u);
}

// A control that notes every call and answers as told.
class NotedControl : public IReaderControl {
 public:
  // A reference to the test's list, so the notes can be read although CReaderControls owns the
  // control. The list must outlive the control.
  std::vector<std::string>& calls;
  // The answers to give. A refused call is noted all the same, because the note is made before the
  // return.
  bool openResult = true, pollResult = true;
  explicit NotedControl(std::vector<std::string>& noted) : calls(noted) {}
  void SetDeviceNumber(int device) override { calls.push_back("device " + std::to_string(device)); }
  bool OpenSerial(const std::string& port, int baud) override {
    calls.push_back("open " + port + " " + std::to_string(baud));
    return openResult;
  }
  bool OpenNetwork(const std::string& address, int port) override {
    calls.push_back("open " + address + ":" + std::to_string(port));
    return openResult;
  }
  bool StartPolling(int first, int last) override {
    calls.push_back("poll " + std::to_string(first) + "-" + std::to_string(last));
    return pollResult;
  }
  bool StopPolling() override {
    calls.push_back("stop");
    return true;
  }
  bool CloseSerial() override {
    calls.push_back("close serial");
    return true;
  }
  bool CloseNetwork() override {
    calls.push_back("close network");
    return true;
  }
};

TEST(ReaderControls, ReadersOpenPollAndCloseInTheirOrder) {
  std::vector<std::string> star, itdc;
  std::vector<int> waits;
  // A borrowed pointer to the control that CReaderControls owns, used to change its answers
  // between two opens.
  NotedControl* itdcControl = nullptr;
  ReaderEventSink itdcEvents;
  std::vector<std::pair<int, CardEvent>> cards;
  CReaderControls controls(
      [&](ReaderFamily family, ReaderEventSink events) -> std::unique_ptr<IReaderControl> {
        if (family == ReaderFamily::Star) return std::make_unique<NotedControl>(star);
        // Keeps the sink so that the test can send events itself, in the control's place.
        itdcEvents = events;
        auto control = std::make_unique<NotedControl>(itdc);
        itdcControl = control.get();
        return control;
      },
      [&](ReaderFamily, int device, const CardEvent& e) { cards.emplace_back(device, e); },
      [&](int ms) { waits.push_back(ms); });

  // The last two arguments count from 1 and are polled from 0, so 1 to 4 becomes poll 0-3.
  EXPECT_TRUE(controls.OpenStarSerial(0, 2, 9600, 1, 4));
  EXPECT_TRUE(controls.OpenItdcNetwork(3, "10.0.0.9", 4001, 2, 2));
  // Affects the next open because both ITDC readers share one control; a new control for each
  // would still answer true.
  itdcControl->pollResult = false;
  EXPECT_FALSE(controls.OpenItdcSerial(4, 3, 19200, 1, 1));
  EXPECT_EQ(star, (std::vector<std::string>{"device 0", "open COM2 9600", "poll 0-3"}));
  // ITDC sets the device number again before polling, whereas Star sets it once before the open.
  EXPECT_EQ(itdc, (std::vector<std::string>{"device 3", "open 10.0.0.9:4001", "device 3", "poll 1-1",
                                            "device 4", "open COM3 19200", "device 4", "poll 0-0"}));

  // An event of the ITDC control: reader 0, door 1.
  itdcEvents(kCardEventId, 3, {"0", "1", "4711", "20040115", "093005", "0"});
  itdcEvents(5, 3, {"0", "1", "2", "3", "4"});  // taken and ignored
  itdcEvents(kCardEventId, 3, {"0", "1"});      // too short
  // Only the first of the three events becomes a card. Its fields are reader, door, card, date,
  // time and status code.
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0].first, 3);
  EXPECT_EQ(cards[0].second.card, "4711");
  EXPECT_EQ(cards[0].second.subDevice, 1);

  star.clear();
  itdc.clear();
  waits.clear();
  controls.CloseReaders();
  EXPECT_EQ(star, (std::vector<std::string>{"device 0", "stop", "device 0", "close serial"}));
  // The reader whose polling failed is neither stopped nor closed.
  EXPECT_EQ(itdc, (std::vector<std::string>{"device 3", "stop", "device 3", "close network"}));
  // Each of the two open readers takes a wait of 2000 ms and one of 1000 ms. A third pair would
  // mean that the failed reader was closed too.
  EXPECT_EQ(waits, (std::vector<int>{2000, 1000, 2000, 1000}));
}

TEST(ReaderControls, WithoutControlsOrRoomNoReaderOpens) {
  // With an empty factory there is no control to ask, so each open returns false.
  CReaderControls none({}, {}, {});
  EXPECT_FALSE(none.OpenStarSerial(0, 1, 9600, 1, 1));
  EXPECT_FALSE(none.OpenItdcNetwork(0, "10.0.0.9", 1, 1, 1));

  std::vector<std::string> calls;
  CReaderControls full([&](ReaderFamily, ReaderEventSink) { return std::make_unique<NotedControl>(calls); },
                       {}, {});
  for (size_t i = 0; i < kMaxReaders; ++i) EXPECT_TRUE(full.OpenStarSerial(int(i), 1, 9600, 1, 1));
  // Cleared so that the empty list below proves that the open beyond kMaxReaders is refused before
  // the control is touched.
  calls.clear();
  EXPECT_FALSE(full.OpenStarSerial(99, 1, 9600, 1, 1));
  EXPECT_TRUE(calls.empty());
}

}  // namespace
