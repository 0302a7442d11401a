#pragma once
// CDK1835Decoder: the event records of a DK1835 access controller (device
// type 27) as text lines, plain or XML. The controller is polled with 'Y'
// until it answers 'Z'; then it sends 22-byte records, several of them in
// one block when they come close together:
//   12 month (BCD)  13 day (BCD)
//   14 hour: bits 0-3 units, bit 4 adds 10, bit 5 PM, bit 6 access granted
//   15 minute (BCD) 16 event type  17, 18 number  19 relay byte
// The year is the local clock's.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace collector {

inline constexpr int kDk1835DeviceType = 27;
inline constexpr size_t kDk1835RecordBytes = 22;
inline constexpr uint8_t kDk1835Poll = 'Y';
inline constexpr uint8_t kDk1835Answer = 'Z';

// One record's line for the year.
std::string DecodeDk1835Record(const uint8_t record[kDk1835RecordBytes], int year, bool xml);

class CDK1835Decoder {
 public:
  // `year` gives the current year (the local clock's unless a test sets it).
  explicit CDK1835Decoder(bool xml, std::function<int()> year = {});

  // The lines of every whole record of the block. A leading 'Z' is the
  // controller's answer to the poll: polling ends, and the rest is decoded.
  std::vector<std::string> Decode(const uint8_t* data, size_t size);
  // Polling goes on until the controller has answered.
  bool Answered() const { return answered_; }

 private:
  bool xml_;
  std::function<int()> year_;
  std::atomic<bool> answered_{false};
};

}  // namespace collector
