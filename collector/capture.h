#pragma once
// CCapture: the capture start and the device links, on the frame's thread.
// Start opens a link to every device of the table: a serial port (COMn on
// its terminal), a STAR or ITDC reader control (device types 15 and 18), a
// UDP socket or a TCP listener; it registers the type-7 ports with the
// polled-protocol component and gives the status bits of the start. Blocks
// from the serial ports' monitors are copied and posted to this thread, so
// a monitor never waits for it; every block then goes through the data
// path, the text through the recorder's text link (PTL_SendShow).

#include <QObject>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "collector/device_data_path.h"
#include "collector/device_socket.h"
#include "collector/device_table.h"
#include "collector/polled_protocol.h"
#include "collector/reader_controls.h"
#include "collector/serial_port.h"

namespace collector {

// The status word the tray shows.
inline constexpr uint32_t kStatusCreated = 1;
inline constexpr uint32_t kStatusAllOpened = 2;
inline constexpr uint32_t kStatusLinked = 4;
inline constexpr uint32_t kStatusNoLibrary = 8;

// The outside components (none on this system unless a test gives them)
// and the DK1835 decoders' clock.
struct CaptureBackends {
  PolledProtocolFactory polled = CreatePolledProtocol;
  ReaderControlFactory readers;
  ServingWait wait;  // empty: serve the thread's events
  std::function<int()> year;
};

class CCapture {
 public:
  CCapture(DeviceTable table, CaptureBackends backends = {});
  ~CCapture();
  CCapture(const CCapture&) = delete;
  CCapture& operator=(const CCapture&) = delete;

  // Opens every device once; gives kStatusAllOpened when no link failed,
  // and kStatusNoLibrary when a type-7 device found no component.
  uint32_t Start();
  // Entry t is t for each device type opened, 0 elsewhere (index 0..256).
  const std::vector<int>& DatabasesInUse() const { return databases_; }
  bool HasPolledComponent() const { return polled_.Present(); }
  bool HasControllers() const;

  // The text link to the recorder (ExternalPort); true when connected.
  bool ConnectTextLink();
  bool TextLinked() const { return linked_; }

  // The DK1835 poll (every 2 s) and the polled component's tick (1 s).
  void PollControllers() { path_.Poll(); }
  void PollTick();

  // COM record n (1-based): closes its port (open false) or opens it again,
  // with `current` (the record as it reads now) when given. -1 when n names
  // no device of the table; 0 when the port did not open; 1 when done.
  int ReopenSerial(int recordNumber, bool open, const SerialDevice* current = nullptr);

  // Closes the reader controls, the ports and the sockets.
  void Stop();

  const DeviceTable& table() const { return table_; }
  // The local port of a network device's socket or listener (0 when none).
  int NetworkPort(size_t tableIndex) const;

 private:
  bool OpenSerial(size_t index);
  bool OpenNetwork(size_t index);
  bool Write(size_t tableIndex, const std::vector<uint8_t>& bytes);
  CSerialPort* PortOf(size_t tableIndex) const;

  DeviceTable table_;
  CaptureBackends backends_;
  QObject context_;  // the thread the posted blocks run on
  CPolledDevices polled_;
  CReaderControls readers_;
  CDeviceDataPath path_;
  std::vector<std::unique_ptr<CSerialPort>> ports_;        // by serial table index
  std::vector<std::unique_ptr<CDeviceSocket>> sockets_;    // by network place
  std::vector<std::unique_ptr<CDeviceListener>> listeners_;
  std::vector<int> databases_;
  bool started_ = false;
  bool linked_ = false;
};

}  // namespace collector
