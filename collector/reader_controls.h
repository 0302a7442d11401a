#pragma once
// CReaderControls: the access-control reader controls of the STAR and ITDC
// families (outside components). One control of each family serves every
// reader of that family, the device number selecting the reader before
// each call. A reader is opened on a serial port ("COM%d" and the baud) or,
// for ITDC, over the network, then polled over its reader range; at the end
// every reader that was polled is stopped and closed. Card events come back
// through OnControlEvent and go to the card-event handler.
//
// No back-end of these controls exists on this system: without a factory
// no control is made, every open fails, and the device counts as failed.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "collector/card_events.h"

namespace collector {

class IReaderControl {
 public:
  virtual ~IReaderControl() = default;
  virtual void SetDeviceNumber(int device) = 0;
  virtual bool OpenSerial(const std::string& port, int baud) = 0;
  virtual bool OpenNetwork(const std::string& address, int port) = 0;  // ITDC only
  virtual bool StartPolling(int firstReader, int lastReader) = 0;
  virtual bool StopPolling() = 0;
  virtual bool CloseSerial() = 0;
  virtual bool CloseNetwork() = 0;  // ITDC only
};

// A control's events as the control raises them: the event id, the device
// number and the event's texts.
using ReaderEventSink =
    std::function<void(int eventId, int device, const std::vector<std::string>& texts)>;
using ReaderControlFactory =
    std::function<std::unique_ptr<IReaderControl>(ReaderFamily family, ReaderEventSink events)>;
using CardEventHandler =
    std::function<void(ReaderFamily family, int device, const CardEvent& event)>;
// Waits the milliseconds while the thread's events are served.
using ServingWait = std::function<void(int ms)>;

inline constexpr size_t kMaxReaders = 70;
inline constexpr int kCardEventId = 3;

class CReaderControls {
 public:
  CReaderControls(ReaderControlFactory factory, CardEventHandler onCard, ServingWait wait);
  ~CReaderControls();

  // True when both the open and the start of the polling succeeded. The
  // reader range is given as configured (StartPollingID, EndPollingID) and
  // polled from one less.
  bool OpenStarSerial(int device, int comPort, int baud, int startId, int endId);
  bool OpenItdcSerial(int device, int comPort, int baud, int startId, int endId);
  bool OpenItdcNetwork(int device, const std::string& address, int port, int startId, int endId);
  // Stops and closes every reader whose polling started.
  void CloseReaders();

  // A control's event: STAR event 3 (texts 2-5: card, date, time, code),
  // ITDC event 3 (texts 0-5: reader, sub-device, card, date, time, code);
  // others are ignored, as are events with too few texts.
  void OnControlEvent(ReaderFamily family, int eventId, int device,
                      const std::vector<std::string>& texts);

 private:
  enum class Connection { Serial = 1, Network = 2 };
  struct Reader {
    ReaderFamily family;
    Connection connection;
    int device;
    bool opened = false, polling = false;
  };
  IReaderControl* Control(ReaderFamily family);
  bool Open(ReaderFamily family, Connection connection, int device,
            const std::function<bool(IReaderControl&)>& open, int startId, int endId);

  ReaderControlFactory factory_;
  CardEventHandler onCard_;
  ServingWait wait_;
  std::unique_ptr<IReaderControl> star_, itdc_;
  std::vector<Reader> readers_;
};

}  // namespace collector
