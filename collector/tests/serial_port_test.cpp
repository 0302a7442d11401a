// The serial port's monitor on a pseudo-terminal: blocks framed by time,
// writes that keep pending input, and a close that does not wait for data.

#include "collector/serial_port.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "collector/tests/pty_pair.h"

using namespace collector;
using namespace std::chrono_literals;

namespace {

// Joins a pseudo-terminal to an open port and collects what the port's callback delivers. The
// callback and the test body share blocks_, so both touch it only under mutex_.
class SerialPortTest : public ::testing::Test {
 protected:
  void Open() {
    std::string error;
    ASSERT_TRUE(port_.Open(3, pty_.slaveName(), SerialLine{},
                           [this](int n, const uint8_t* data, size_t size) {
                             std::lock_guard lock(mutex_);
                             EXPECT_EQ(n, 3);
                             blocks_.emplace_back(reinterpret_cast<const char*>(data), size);
                             arrived_.notify_all();
                           },
                           error))
        << error;
  }
  // The blocks once `count` have come (or the time ran out).
  std::vector<std::string> WaitBlocks(size_t count, std::chrono::milliseconds limit = 5s) {
    // Returns a copy taken under the lock. When the time runs out it holds fewer blocks than asked
    // for, which is why the callers check the size before they index.
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, limit, [&] { return blocks_.size() >= count; });
    return blocks_;
  }

  PtyPair pty_;
  CSerialPort port_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> blocks_;
};

TEST_F(SerialPortTest, ARecordArrivesAsOneBlockAfterTheReadWindow) {
  Open();
  const auto start = std::chrono::steady_clock::now();
  pty_.Send(std::string(11, 'a'));
  // The pause is long enough to split the record into two reads, yet both halves must come out as
  // one block of 22 bytes.
  std::this_thread::sleep_for(300ms);
  pty_.Send(std::string(11, 'b'));  // within the same window
  const std::vector<std::string> blocks = WaitBlocks(1);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0], std::string(11, 'a') + std::string(11, 'b'));
  // The clock started before the first send. The second half is sent at about 300 ms, so 900 ms
  // shows that the bytes were held for the window and not passed on at arrival.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 900ms);
}

TEST_F(SerialPortTest, BurstsTwoSecondsApartAreTwoBlocks) {
  Open();
  pty_.Send("first");
  // The gap outlasts the read window, so the first burst is delivered before the second begins.
  std::this_thread::sleep_for(2s);
  pty_.Send("second");
  const std::vector<std::string> blocks = WaitBlocks(2);
  EXPECT_EQ(blocks, (std::vector<std::string>{"first", "second"}));
}

TEST_F(SerialPortTest, ALongBurstIsCutAtTheBlockSize) {
  Open();
  // 1500 bytes are 1024 + 476: the full block is cut off first and the rest follows as a block of
  // its own.
  pty_.Send(std::string(1500, 'x'));
  const std::vector<std::string> blocks = WaitBlocks(2);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].size(), 1024u);
  EXPECT_EQ(blocks[1].size(), 476u);
}

TEST_F(SerialPortTest, AWriteReachesTheDeviceAndKeepsWhatItSent) {
  Open();
  pty_.Send("pending");
  ASSERT_TRUE(port_.Write("Y", 1));
  char got[8] = {};
  // A count of exactly 1 also shows that the terminal did not echo "pending" back to the master
  // side.
  ASSERT_EQ(::read(pty_.master(), got, sizeof got), 1);
  EXPECT_EQ(got[0], 'Y');
  const std::vector<std::string> blocks = WaitBlocks(1);
  ASSERT_EQ(blocks.size(), 1u);
  // The bytes were sent before the write, so their arrival shows that writing does not flush the
  // input.
  EXPECT_EQ(blocks[0], "pending");
}

TEST_F(SerialPortTest, CloseEndsAWaitingMonitorAtOnce) {
  Open();
  // Gives the monitor time to reach its wait, so that Close has to interrupt it.
  std::this_thread::sleep_for(100ms);
  const auto start = std::chrono::steady_clock::now();
  port_.Close();
  // The limit is well below the 900 ms a read window takes at least, so Close cannot have waited
  // for a window to end.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
  EXPECT_FALSE(port_.IsOpen());
  EXPECT_FALSE(port_.Write("Y", 1));
}

TEST(SerialPort, AMissingDeviceDoesNotOpen) {
  CSerialPort port;
  std::string error;
  // The callback may be empty here because the open fails before there is any data to deliver.
  EXPECT_FALSE(port.Open(1, "/dev/no-such-terminal", SerialLine{}, {}, error));
  EXPECT_NE(error.find("/dev/no-such-terminal"), std::string::npos);
  EXPECT_FALSE(port.IsOpen());
}

}  // namespace
