// Each block through the data path: the device's reply to its port, the
// text to the recorder for the device's cameras.

#include "collector/device_data_path.h"

#include <gtest/gtest.h>

using namespace collector;

TEST(DeviceDataPath, ABlockIsAnsweredAndShownForItsDevicesCameras) {
  DeviceTable table;
  table.cameraCount = 4;
  // The values are port number, device type, line settings, device path, camera mask and reply.
  // Port numbers differ from table positions here so that a mix-up of the two would show.
  table.serial.push_back({2, 3, {}, "/dev/ttyS1", 0b0100, {}});
  table.serial.push_back({5, 9, {}, "/dev/ttyS4", 0b0011, {'A', 'C', 'K'}});
  struct Show {
    int index, type;
    uint32_t mask;
    int count;
    std::string text;
  };
  std::vector<Show> shows;
  std::vector<std::pair<size_t, std::vector<uint8_t>>> writes;
  // Both callbacks fill the vectors above by reference, so these must be declared before the path
  // and outlive it.
  CDeviceDataPath path(table, {.show =
                                   [&](int index, int type, uint32_t mask, int count,
                                       const char* text, int length) {
                                     shows.push_back({index, type, mask, count,
                                                      std::string(text, size_t(length))});
                                     return 1;
                                   },
                               .write = [&](size_t index, const std::vector<uint8_t>& bytes) {
                                 writes.emplace_back(index, bytes);
                                 return true;
                               }});
  const std::string line = "SALE 1 x 4.20\0rest";
  // The port number finds the device: port 5 is the table's second entry, so the callbacks get
  // index 1.
  path.OnSerialData(5, reinterpret_cast<const uint8_t*>(line.data()), line.size());
  path.OnSerialData(2, reinterpret_cast<const uint8_t*>("A"), 1);
  path.OnSerialData(7, reinterpret_cast<const uint8_t*>("B"), 1);  // no such device

  ASSERT_EQ(shows.size(), 2u);
  EXPECT_EQ(shows[0].index, 1);
  EXPECT_EQ(shows[0].type, 9);
  EXPECT_EQ(shows[0].mask, 0b0011u);
  // The count passed on is the table's cameraCount, not the number of cameras in the mask.
  EXPECT_EQ(shows[0].count, 4);
  EXPECT_EQ(shows[0].text, line);
  EXPECT_EQ(shows[1].index, 0);
  EXPECT_EQ(shows[1].mask, 0b0100u);
  ASSERT_EQ(writes.size(), 1u);  // only the device with a reply is answered
  EXPECT_EQ(writes[0].first, 1u);
  EXPECT_EQ(writes[0].second, (std::vector<uint8_t>{'A', 'C', 'K'}));
}

TEST(DeviceDataPath, AControllerIsPolledUntilItAnswersAndItsRecordsGoAsLines) {
  DeviceTable table;
  table.serial.push_back({1, 27, {}, "/dev/ttyS0", 0b1, {}});
  table.serial.push_back({2, 3, {}, "/dev/ttyS1", 0b10, {}});
  std::vector<std::string> shown;
  std::vector<size_t> polled;
  // A record holds month and day but no year; the last argument supplies it, fixed at 2024 so the
  // expected line does not depend on the clock.
  CDeviceDataPath path(
      table,
      {.show = [&](int, int, uint32_t, int, const char* text,
                   int length) { return shown.emplace_back(text, size_t(length)), 1; },
       .write = [&](size_t index, const std::vector<uint8_t>& bytes) {
         EXPECT_EQ(bytes, std::vector<uint8_t>{'Y'});
         polled.push_back(index);
         return true;
       }},
      [] { return 2024; });
  path.Poll();
  path.Poll();
  // Until an answer comes, each call to Poll sends one more 'Y' to the type 27 device at index 0.
  EXPECT_EQ(polled, (std::vector<size_t>{0, 0}));  // the other device is not polled

  uint8_t block[1 + kDk1835RecordBytes] = {'Z'};
  const uint8_t fields[] = {0x06, 0x20, 0x63, 0x48, 0x22, 0x25, 0x19, 0x00};
  // The fields belong at byte 12 of the record, and the record starts one byte late because of the
  // 'Z'. The other bytes stay zero.
  std::copy(std::begin(fields), std::end(fields), block + 1 + 12);
  path.OnSerialData(1, block, 5);  // the answer and a piece of a record: no line
  EXPECT_TRUE(shown.empty());
  path.Poll();
  EXPECT_EQ(polled.size(), 2u);  // answered: no more polls
  // The four record bytes that came with the 'Z' must not be kept: joined to this block they would
  // shift every field by four and change the line.
  path.OnSerialData(1, block + 1, kDk1835RecordBytes);
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "20/06/24  03:48PM  22  APB Use OK  9497    Open  Relay1  IN"}));
}

namespace {

// Keeps what the path sends out so that a test can compare it whole. The camera count is not kept.
struct Recorded {
  struct Show {
    int index, type;
    uint32_t mask;
    std::string text;
    bool operator==(const Show&) const = default;
  };
  std::vector<Show> shows;
  std::vector<std::pair<size_t, std::vector<uint8_t>>> writes;
  // The callbacks hold this object's address, so it must not move and must outlive the path that
  // was given the links.
  DeviceLinks links() {
    return {.show =
                [this](int index, int type, uint32_t mask, int, const char* text, int length) {
                  shows.push_back({index, type, mask, std::string(text, size_t(length))});
                  return 1;
                },
            .write = [this](size_t index, const std::vector<uint8_t>& bytes) {
              writes.emplace_back(index, bytes);
              return true;
            }};
  }
};

// Stands in for a real protocol: every frame is good, and its text is what lies between the first
// and the last byte. A frame therefore needs at least two bytes.
class OneResultProtocol : public IPolledProtocol {
 public:
  std::optional<PolledResult> Parse(const std::vector<uint8_t>& frame) override {
    return PolledResult{true, "OK", std::string(frame.begin() + 1, frame.end() - 1), 0};
  }
  // The optional is filled but holds no bytes, which is different from returning nullopt.
  std::optional<std::vector<uint8_t>> Request(int) override { return std::vector<uint8_t>{}; }
};

TEST(DeviceDataPath, NetworkAndPolledBlocksGoToTheirDevicesCameras) {
  DeviceTable table;
  table.serial.push_back({1, kPolledDeviceType, {}, "/dev/ttyS0", 0b1, {}});
  NetworkDevice udp;
  // Network devices are numbered on from the serial ones. With one serial entry, this first
  // network device has index 1.
  udp.deviceType = 4;
  udp.link = NetworkLink::Udp;
  udp.cameraMask = 0b110;
  udp.reply = {'A', 'C', 'K'};
  table.network.push_back(udp);
  Recorded recorded;
  CPolledDevices polled([] { return std::make_unique<OneResultProtocol>(); });
  // Registered under its table index; the path gets only a pointer to the polled devices, so they
  // are declared before it.
  ASSERT_TRUE(polled.Register(0));
  CDeviceDataPath path(table, recorded.links(), {}, &polled);

  path.OnNetworkData(1, reinterpret_cast<const uint8_t*>("TOTAL 9.99"), 10);
  path.OnNetworkData(0, reinterpret_cast<const uint8_t*>("x"), 1);  // a serial index
  path.OnNetworkData(2, reinterpret_cast<const uint8_t*>("x"), 1);  // beyond the table
  // Two frames in one block: each runs from 0x02 to 0x03, is parsed alone and gives its own line,
  // so "OK" and the inner byte become "OK A" and "OK B".
  const uint8_t frames[] = {0x02, 'A', 0x03, 0x02, 'B', 0x03};
  path.OnSerialData(1, frames, sizeof frames);
  // Bytes outside a frame give no line, so this block leaves no trace in shows.
  path.OnSerialData(1, reinterpret_cast<const uint8_t*>("no STX"), 6);

  EXPECT_EQ(recorded.shows, (std::vector<Recorded::Show>{{1, 4, 0b110, "TOTAL 9.99"},
                                                         {0, kPolledDeviceType, 0b1, "OK A"},
                                                         {0, kPolledDeviceType, 0b1, "OK B"}}));
  // Only the UDP device has a reply set; the two good frames cause no write to the polled port.
  ASSERT_EQ(recorded.writes.size(), 1u);
  EXPECT_EQ(recorded.writes[0], (std::pair<size_t, std::vector<uint8_t>>{1, {'A', 'C', 'K'}}));
}

TEST(DeviceDataPath, CardEventsGoToTheirReadersCameras) {
  DeviceTable table;
  table.serial.push_back({1, kStarDeviceType, {}, "/dev/ttyS0", 0b0011, {}});
  NetworkDevice itdc;
  itdc.deviceType = kItdcDeviceType;
  itdc.link = NetworkLink::Control;
  itdc.cameraMask = 0b1110;
  itdc.useXml = true;
  table.network.push_back(itdc);
  table.cameras = {{1, 0}, {1, 1}, {2, 1}, {1, 1}};
  table.cameraCount = 4;
  Recorded recorded;
  CDeviceDataPath path(table, recorded.links());
  CardEvent event{"12a34", "20040115", "093005", "2", 0, 1};
  path.OnCardEvent(ReaderFamily::Star, 0, event);
  path.OnCardEvent(ReaderFamily::Itdc, 1, event);
  // The same event is used for the last two calls, so both carry door 7.
  event.subDevice = 7;
  path.OnCardEvent(ReaderFamily::Itdc, 1, event);  // no camera of that door: sent with none
  path.OnCardEvent(ReaderFamily::Itdc, 5, event);  // no such device
  ASSERT_EQ(recorded.shows.size(), 3u);
  // A Star event goes to the device's whole mask. The plain line replaces the letter in 12a34 with
  // a blank, splits date and time, and turns the code "2" into its text.
  EXPECT_EQ(recorded.shows[0], (Recorded::Show{0, kStarDeviceType, 0b0011,
                                               "12 34 2004/01/15 09:30:05 Invalid timeschedule"}));
  // The device's mask 0b1110 is narrowed to the cameras of the event's door: cameras 2 and 4 have
  // the pair {1, 1}, camera 3 begins with 2, and camera 1 is not in the mask.
  EXPECT_EQ(recorded.shows[1].mask, 0b1010u);
  // rfind with position 0 can match only at the start, so this tests the beginning of the text.
  // The XML form keeps the card number as it came, letter included.
  EXPECT_EQ(recorded.shows[1].text.rfind("<ITDC><EventCardID>12a34", 0), 0u);
  EXPECT_EQ(recorded.shows[2].mask, 0u);
}

}  // namespace
