#pragma once
// The capture program's work: it opens the serial devices of the table,
// keeps the text link to the recorder up, and on its own thread passes
// each block through the data path and the recorder's published texts
// into the text database. The ports' monitors only copy their blocks into
// a queue, so a port can always be closed.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "collector/device_data_path.h"
#include "collector/device_table.h"
#include "collector/serial_port.h"
#include "collector/text_db_writer.h"

namespace collector {

class CCaptureLoop {
 public:
  // `writer` may be null (no text database).
  CCaptureLoop(const DeviceTable& table, CTextDbWriter* writer);
  ~CCaptureLoop();

  // Opens every port; gives how many opened (failures are logged).
  int OpenPorts();
  // Runs until Stop.
  void Run();
  void Stop();

 private:
  struct Block {
    int portNumber;
    std::vector<uint8_t> bytes;
  };
  void Post(int portNumber, const uint8_t* data, size_t size);
  void KeepLinkUp();

  const DeviceTable& table_;
  CTextDbWriter* writer_;
  std::vector<std::unique_ptr<CSerialPort>> ports_;
  CDeviceDataPath path_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<Block> blocks_;
  std::atomic<bool> stop_{false};
  bool linked_ = false;
  int64_t nextLinkTry_ = 0;
  int64_t nextPoll_ = 0;
};

}  // namespace collector
