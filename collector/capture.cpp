/*
 * Opens the serial ports, sockets, listeners and readers of a device table and feeds what they
 * receive into one data path, which sends text over the text link and writes bytes back to the
 * devices. One index covers the whole table: serial devices first, then network devices from
 * serial.size() on. Start opens the devices once, ConnectTextLink makes the link and makes it
 * again after a failed send, and PollTick drives the polled devices. Stop closes the devices,
 * while the link ends only with the object.
 */
#include "collector/capture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <thread>

#include "common/config/device_type_files.h"
#include "platform/portlink/portlink.h"

namespace collector {
namespace {

// Waits about ms milliseconds while Qt events go on being handled, so work posted to this thread
// is not held up. Handlers can therefore run in the middle of a reader's wait. The short sleep
// keeps the loop from taking a whole processor.
void ServeEvents(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

// Opens no device itself; that is left to Start. The callbacks capture this, so the object must
// stay at its address while they can be called.
CCapture::CCapture(DeviceTable table, CaptureBackends backends)
    : table_(std::move(table)),
      backends_(std::move(backends)),
      polled_(backends_.polled),
      readers_(backends_.readers,
               [this](ReaderFamily family, int device, const CardEvent& event) {
                 path_.OnCardEvent(family, static_cast<size_t>(device), event);
               },
               backends_.wait ? backends_.wait : ServingWait(ServeEvents)),
      path_(table_,
            {.show =
                 [this](int index, int type, uint32_t mask, int count, const char* text, int length) {
                   // A send that returns 0 clears linked_, which makes the next ConnectTextLink
                   // connect again instead of returning at once.
                   const int sent = PTL_SendShow(index, type, mask, count, text, length);
                   if (!sent) linked_ = false;
                   return sent;
                 },
             .write = [this](size_t index, const std::vector<uint8_t>& bytes) {
               return Write(index, bytes);
             }},
            backends_.year, &polled_),
      databases_(dvr::config::kMaxDeviceTypes + 1, 0) {
  // Each device has a slot that stays empty until it is opened. A network device has one in both
  // sockets_ and listeners_, and OpenNetwork fills at most one of them.
  ports_.resize(table_.serial.size());
  sockets_.resize(table_.network.size());
  listeners_.resize(table_.network.size());
}

CCapture::~CCapture() {
  // The devices are closed before the link that carries their text is ended.
  Stop();
  PTL_End();
}

bool CCapture::HasControllers() const {
  for (const SerialDevice& device : table_.serial)
    if (device.deviceType == kDk1835DeviceType) return true;
  return false;
}

// Null for a network index, and for a serial device without a CSerialPort, such as one that
// readers_ opened.
CSerialPort* CCapture::PortOf(size_t tableIndex) const {
  return tableIndex < ports_.size() ? ports_[tableIndex].get() : nullptr;
}

bool CCapture::Write(size_t tableIndex, const std::vector<uint8_t>& bytes) {
  if (CSerialPort* port = PortOf(tableIndex)) return port->IsOpen() && port->Write(bytes.data(), bytes.size());
  // With 3 serial devices, index 4 is network place 1. For a serial index the unsigned subtraction
  // wraps, so the next line tests tableIndex itself before place is used.
  const size_t place = tableIndex - table_.serial.size();
  if (tableIndex < table_.serial.size() || place >= table_.network.size()) return false;
  if (sockets_[place]) return sockets_[place]->Reply(bytes.data(), bytes.size());
  if (listeners_[place]) return listeners_[place]->Reply(bytes.data(), bytes.size());
  return false;
}

// Two device types are handed to readers_ and leave their ports_ slot empty; the others get a
// CSerialPort of their own.
bool CCapture::OpenSerial(size_t index) {
  const SerialDevice& device = table_.serial[index];
  if (device.deviceType == kStarDeviceType)
    return readers_.OpenStarSerial(int(index), device.portNumber, device.line.baud,
                                   device.startPollingId, device.endPollingId);
  if (device.deviceType == kItdcDeviceType)
    return readers_.OpenItdcSerial(int(index), device.portNumber, device.line.baud,
                                   device.startPollingId, device.endPollingId);
  auto port = std::make_unique<CSerialPort>();
  std::string error;
  const bool opened = port->Open(
      device.portNumber, device.device, device.line,
      [this](int n, const uint8_t* data, size_t size) {
        // The bytes are copied because the handler runs later, after this callback has returned.
        // Queuing on context_ makes OnSerialData run in that object's thread, whichever thread the
        // port reads in.
        QMetaObject::invokeMethod(
            &context_,
            [this, n, bytes = std::vector<uint8_t>(data, data + size)] {
              path_.OnSerialData(n, bytes.data(), bytes.size());
            },
            Qt::QueuedConnection);
      },
      error);
  if (!opened) std::fprintf(stderr, "Collector: COM%d: %s\n", device.portNumber, error.c_str());
  // The port is kept even when it did not open; Write asks IsOpen before using it.
  ports_[index] = std::move(port);
  return opened;
}

// Takes the table-wide index, not the place among the network devices. A socket or listener that
// fails is dropped again, so Write and NetworkPort treat the device as not open.
bool CCapture::OpenNetwork(size_t index) {
  const size_t place = index - table_.serial.size();
  const NetworkDevice& device = table_.network[place];
  const auto receive = [this](size_t tableIndex, const uint8_t* data, size_t size) {
    path_.OnNetworkData(tableIndex, data, size);
  };
  std::string error;
  bool opened = true;
  switch (device.link) {
    // A control of another type leaves opened true, so Start does not count it as a failure.
    case NetworkLink::Control:
      if (device.deviceType == kItdcDeviceType)
        opened = readers_.OpenItdcNetwork(int(index), device.address, device.port,
                                          device.startPollingId, device.endPollingId);
      break;
    case NetworkLink::Udp:
      sockets_[place] = std::make_unique<CDeviceSocket>();
      opened = sockets_[place]->Create(index, device.port, device.address, receive, error);
      if (!opened) sockets_[place].reset();
      break;
    case NetworkLink::Tcp:
      listeners_[place] = std::make_unique<CDeviceListener>();
      opened = listeners_[place]->Create(index, device.port, device.address, receive, error);
      if (!opened) listeners_[place].reset();
      break;
    case NetworkLink::None:
      break;
  }
  // OpenItdcNetwork is given no error string, so a failure there leaves error empty and the fixed
  // text is printed.
  if (!opened)
    std::fprintf(stderr, "Collector: LAN%d: %s\n", device.recordIndex + 1,
                 error.empty() ? "the reader did not open" : error.c_str());
  return opened;
}

// Works once per object: started_ is not cleared by Stop, and a later call returns 0 without
// opening a device. One device's failure does not keep the rest from being tried.
uint32_t CCapture::Start() {
  if (started_) return 0;
  started_ = true;
  uint32_t status = 0;
  int failed = 0;
  for (size_t index = 0; index < table_.serial.size(); ++index) {
    const SerialDevice& device = table_.serial[index];
    const bool opened = OpenSerial(index);
    // Registration is tried even if the port did not open. Its failure sets a status bit of its
    // own and is not added to failed.
    if (device.deviceType == kPolledDeviceType && !polled_.Register(index)) {
      std::fprintf(stderr, "Collector: COM%d: no polled-protocol component on this system\n",
                   device.portNumber);
      status |= kStatusNoLibrary;
    }
    if (opened)
      databases_[device.deviceType] = device.deviceType;
    else
      ++failed;
  }
  for (size_t place = 0; place < table_.network.size(); ++place) {
    const NetworkDevice& device = table_.network[place];
    if (device.link == NetworkLink::None) continue;  // counted nowhere
    if (!OpenNetwork(table_.serial.size() + place)) {
      ++failed;
      continue;
    }
    // A control of another type than ITDC opens nothing and stores nothing.
    if (device.link != NetworkLink::Control || device.deviceType == kItdcDeviceType)
      databases_[device.deviceType] = device.deviceType;
  }
  // Also set for an empty table, since nothing failed.
  if (failed == 0) status |= kStatusAllOpened;
  return status;
}

bool CCapture::ConnectTextLink() {
  if (linked_) return true;
  PTL_SetInterfaceValues({}, PTL_ConfiguredPort(), 0);
  linked_ = PTL_Connect("127.0.0.1") != 0;
  return linked_;
}

void CCapture::PollTick() {
  polled_.Tick([this](size_t index, const std::vector<uint8_t>& bytes) { Write(index, bytes); });
}

// Returns 1 when the device was found and, if open is set, opened again; 0 when that opening
// failed; -1 when no serial device has this number.
int CCapture::ReopenSerial(int recordNumber, bool open, const SerialDevice* current) {
  for (size_t index = 0; index < table_.serial.size(); ++index) {
    SerialDevice& device = table_.serial[index];
    if (device.portNumber != recordNumber) continue;
    if (ports_[index]) ports_[index]->Close();
    if (!open) return 1;
    // Settings for another port are ignored. Only the line and device values are taken over, into
    // table_, so the device keeps its type and polling range.
    if (current != nullptr && current->portNumber == recordNumber) {
      device.line = current->line;
      device.device = current->device;
    }
    return OpenSerial(index) ? 1 : 0;
  }
  return -1;
}

// The closed objects stay in their slots, so after an explicit Stop the destructor calls Close on
// them a second time.
void CCapture::Stop() {
  readers_.CloseReaders();
  for (auto& port : ports_)
    if (port) port->Close();
  for (auto& listener : listeners_)
    if (listener) listener->Close();
  for (auto& socket : sockets_)
    if (socket) socket->Close();
}

// 0 stands for a serial or out-of-range index, and for a network device with neither socket nor
// listener.
int CCapture::NetworkPort(size_t tableIndex) const {
  const size_t place = tableIndex - table_.serial.size();
  if (tableIndex < table_.serial.size() || place >= table_.network.size()) return 0;
  if (sockets_[place]) return sockets_[place]->LocalPort();
  if (listeners_[place]) return listeners_[place]->LocalPort();
  return 0;
}

}  // namespace collector
